/*
 * Checks how location strings are taken apart: link tokens in the fragment, call options in the
 * query, chat ids encoded into one path segment, and the percent decoding and splitting beneath
 * them. A recurring rule is that an absent value differs from an empty one, shown as an empty
 * optional against an empty string or list. Malformed input is refused or ignored rather than
 * repaired.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/navigation/Location.h"
#include "core/navigation/RouteArgs.h"
#include "shell/routing/RouteTable.h"

namespace orvel::shell {
namespace {

QString repeat(char c, int n) { return QString(n, QLatin1Char(c)); }

TEST(LinkToken, AcceptsOnlyAWellFormedFragmentOfALinkLocation) {
    // Exactly 16 characters, the shortest accepted length, mixing upper and lower case, digits, an
    // underscore and a hyphen. Dropping one character is enough for a refusal; the longest
    // accepted length is 128.
    const QString token16 = QStringLiteral("Abc_def-GHI01234");
    struct Case {
        QString location;
        std::optional<QString> token;
    };
    const Case cases[] = {
        {"/link#" + token16.left(15), std::nullopt},      // 15 characters
        {"/link#" + token16, token16},                    // 16
        {"/link#" + repeat('a', 128), repeat('a', 128)},  // upper bound
        {"/link#" + repeat('a', 129), std::nullopt},
        {"/link#" + token16 + ".", std::nullopt},  // a dot
        {"/link#" + token16 + "=", std::nullopt},  // an equals sign
        {"/link?token=" + token16, std::nullopt},  // in the query instead
        {"/link?token=x#" + token16, token16},     // the query is never read
        {"  /link#" + token16 + "\n", token16},    // trimmed
        {"/link#", std::nullopt},
        {"/link", std::nullopt},
        {"/links#" + token16, std::nullopt},
        {"/chat/link#" + token16, token16},          // the path only has to end with /link
        {"/link#" + token16 + "%41", std::nullopt},  // no decoding before the check
        {"/link#" + token16 + " x", std::nullopt},   // does not parse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        EXPECT_EQ(linkTokenFromUri(c.location), c.token);
    }
}

TEST(CallArgs, ReadsTheQueryByTheRules) {
    // Ten more than the 50 members that are kept, so the cut must drop u50 to u59.
    QStringList sixty;
    for (int i = 0; i < 60; ++i) sixty << QStringLiteral("u%1").arg(i);

    const CallRouteArgs plain = callRouteArgs("p1", parseLocation("/call/p1"));
    EXPECT_EQ(plain, (CallRouteArgs{"p1", std::nullopt, false, false, std::nullopt, std::nullopt}));

    // Covers decoding and list rules at once: %3A becomes a colon, + becomes a space, %21 becomes
    // an exclamation mark, and the empty piece in "a,,b" is left out.
    const CallRouteArgs full =
        callRouteArgs("p1", parseLocation("/call/p1?chat=dm%3Aa%3Ab&video=1&in=1&m=a,,b&title=Team+call%21"));
    EXPECT_EQ(full.chat, QStringLiteral("dm:a:b"));
    EXPECT_TRUE(full.video);
    EXPECT_TRUE(full.incoming);
    EXPECT_EQ(full.members, (QStringList{"a", "b"}));
    EXPECT_EQ(full.title, QStringLiteral("Team call!"));

    const CallRouteArgs many = callRouteArgs("p1", parseLocation("/call/p1?m=" + sixty.join(',')));
    EXPECT_EQ(many.members, sixty.mid(0, 50));

    struct Flag {
        const char* query;
        bool video;
        bool incoming;
    };
    // A flag is on only for the exact value "1"; "true", "01" and "yes" all count as off.
    for (const Flag& f : {Flag{"video=true", false, false}, Flag{"video=01", false, false},
                          Flag{"in=yes&video=0", false, false}, Flag{"in=1", false, true}}) {
        SCOPED_TRACE(f.query);
        const CallRouteArgs args = callRouteArgs("p", parseLocation(QStringLiteral("/call/p?") + f.query));
        EXPECT_EQ(args.video, f.video);
        EXPECT_EQ(args.incoming, f.incoming);
    }

    // Members are not trimmed: "%20a%20" keeps its spaces as " a ".
    const CallRouteArgs untrimmed = callRouteArgs("p", parseLocation("/call/p?m=%20a%20,b&chat="));
    EXPECT_EQ(untrimmed.members, (QStringList{" a ", "b"}));
    EXPECT_EQ(untrimmed.chat, QString());  // present but empty stays present
    // A list without a single non-empty piece is still present and empty, unlike the plain
    // location above, where the missing parameter gives no list.
    const CallRouteArgs emptyMembers = callRouteArgs("p", parseLocation("/call/p?m=,,"));
    EXPECT_EQ(emptyMembers.members, QStringList());
}

TEST(ChatRoutePath, EncodesOneComponentAndTheRouterDecodesItBackExactly) {
    // Ids that would break an unencoded path: a slash would add a segment, a question mark would
    // start the query and a hash the fragment. The leading U+FEFF must survive too, though a UTF-8
    // decoder may drop it as a byte order mark.
    const QString ids[] = {"dm:a:b",
                           "a/b",
                           "..",
                           ".",
                           "тест",
                           "a b+c",
                           "x?y#z",
                           "100%",
                           "😀",
                           "grp-1_!~*'()",
                           QString(QChar(0xFEFF)) + "bom"};
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const QString path = chatRoutePath(id);
        const auto page = RouteTable::application().resolve(path);
        ASSERT_TRUE(page.has_value()) << path.toStdString();
        EXPECT_EQ(page->name, QStringLiteral("/chat/:id"));
        EXPECT_EQ(page->arguments.value("id").toString(), id);
        EXPECT_EQ(page->screenArguments.value("chatId").toString(), id);
    }
    EXPECT_EQ(chatRoutePath("dm:a:b"), QStringLiteral("/chat/dm%3Aa%3Ab"));
    EXPECT_EQ(chatRoutePath("a/b"), QStringLiteral("/chat/a%2Fb"));
    EXPECT_EQ(chatRoutePath(".."), QStringLiteral("/chat/.."));
    // Escapes are made from UTF-8 bytes: four Cyrillic letters of two bytes each give eight
    // escapes.
    EXPECT_EQ(chatRoutePath("тест"), QStringLiteral("/chat/%D1%82%D0%B5%D1%81%D1%82"));
    EXPECT_EQ(chatRoutePath("grp-1_!~*'()"), QStringLiteral("/chat/grp-1_!~*'()"));
}

TEST(PercentDecode, RefusesMalformedEscapesAndBytesThatAreNotUtf8) {
    EXPECT_EQ(percentDecode("a%2Fb"), QStringLiteral("a/b"));
    EXPECT_EQ(percentDecode("a+b"), QStringLiteral("a+b"));
    // A plus sign becomes a space only when the second argument asks for it, as in a query; in a
    // path it stays a plus.
    EXPECT_EQ(percentDecode("a+b", true), QStringLiteral("a b"));
    // The first four are broken escapes. The rest decode to bytes that are not UTF-8: a lead byte
    // with nothing after it, a byte UTF-8 never uses, a lead byte followed by "(", and an encoded
    // surrogate.
    for (const char* bad : {"%", "%4", "%G1", "a%zz", "%C3", "%FF", "%C3%28", "%ED%A0%80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(percentDecode(bad).has_value());
    }
    // A chat path whose id does not decode matches no route.
    EXPECT_FALSE(RouteTable::application().resolve("/chat/%FF").has_value());
}

TEST(LocationParts, SplitsWithoutDecodingOrNormalising) {
    // The first # ends the query, so the later question mark belongs to the fragment. The dots
    // stay in the path, and for the repeated key the last value, 2, wins.
    const Location l = parseLocation("/chat/../x?a=1&b=%3D&a=2#frag?ment");
    EXPECT_EQ(l.path, QStringLiteral("/chat/../x"));
    EXPECT_EQ(l.segments(), (QStringList{"chat", "..", "x"}));
    EXPECT_EQ(l.query, QStringLiteral("a=1&b=%3D&a=2"));
    EXPECT_EQ(l.fragment, QStringLiteral("frag?ment"));
    EXPECT_EQ(l.queryValue("a"), QStringLiteral("2"));
    EXPECT_EQ(l.queryValue("b"), QStringLiteral("="));
    EXPECT_FALSE(l.queryValue("c").has_value());
    EXPECT_EQ(parseLocation("").path, QStringLiteral("/"));
    EXPECT_EQ(parseLocation("?x=1").path, QStringLiteral("/"));
    EXPECT_FALSE(parseLocation("/a").fragment.has_value());
}

}  // namespace
}  // namespace orvel::shell
