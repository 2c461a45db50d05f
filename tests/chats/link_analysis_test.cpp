/*
 * Feeds tables of addresses and texts to the functions that judge links. extractLinks finds
 * domain-like words in a message, analyzeLink gives an address a level with its reasons, and
 * homoglyphSkeleton and registrableDomain are string helpers tested on their own. The tests share
 * no state, so they can run in any order. The last one chains extraction and rating on long input
 * and limits the CPU time they take.
 */
#include <gtest/gtest.h>

#include "chats/scam/LinkAnalysis.h"
#include "support/CpuTimer.h"

using namespace orvel::chats;

namespace {

// Reasons are compared as a whole list, so their order in a row counts as well as their content.
struct LinkCase {
    const char* link;
    LinkLevel level;
    QStringList reasons;
};

// Turns a level into a word so that a failed check prints it; whatever is neither green nor yellow
// comes out as red.
const char* levelName(LinkLevel l) {
    return l == LinkLevel::green ? "green" : l == LinkLevel::yellow ? "yellow" : "red";
}

}  // namespace

TEST(LinkAnalysis, RatesAddresses) {
    // no_https alone leaves an address green, and it is not reported for an official domain or
    // when no scheme is given: gosuslugi.ru over http yields only official, mybank.com yields
    // nothing. Where reasons combine, the worst one sets the level: at_sign alone is yellow,
    // at_sign with brand_in_subdomain is red.
    const LinkCase cases[] = {
        // Brand domains themselves, with or without scheme, www and path, even over http.
        {"sberbank.ru", LinkLevel::green, {"official"}},
        {"https://www.sberbank.ru/ru/person", LinkLevel::green, {"official"}},
        {"http://gosuslugi.ru", LinkLevel::green, {"official"}},
        {"  https://OZON.ru/  ", LinkLevel::green, {"official"}},
        // Look-alikes of a brand domain.
        {"vvildberries.ru", LinkLevel::red, {"lookalike_brand"}},
        {"gosusIugi.ru", LinkLevel::red, {"lookalike_brand"}},
        {"wiIdberries.ru", LinkLevel::red, {"lookalike_brand"}},
        {"0zon.ru", LinkLevel::red, {"lookalike_brand"}},
        {"avit0.ru", LinkLevel::red, {"lookalike_brand"}},
        {"a1fabank.ru", LinkLevel::red, {"lookalike_brand"}},
        {"ozоn.ru", LinkLevel::red, {"lookalike_brand", "mixed_script"}},  // Cyrillic о in a Latin label
        {"xn--e1a.0zon.ru", LinkLevel::red, {"lookalike_brand", "punycode"}},
        // A brand domain followed by labels of another domain.
        {"sberbank.ru.secure-login.com", LinkLevel::red, {"brand_in_subdomain"}},
        {"https://vtb.ru.example.net/pay", LinkLevel::red, {"brand_in_subdomain"}},
        {"online.vtb.ru", LinkLevel::green, {"official"}},
        // Brand words as pieces of the host.
        {"secure-bank.com", LinkLevel::yellow, {"brand_extra_words"}},
        {"sber_pay.example.com", LinkLevel::yellow, {"brand_extra_words"}},
        {"mybank.com", LinkLevel::green, {}},
        {"http://mybank.com", LinkLevel::green, {"no_https"}},
        // Shorteners, addresses by number, punycode and mixed letters elsewhere.
        {"https://clck.ru/3abc", LinkLevel::yellow, {"shortener_unresolved"}},
        {"http://192.168.1.10/login", LinkLevel::yellow, {"ip_host", "no_https"}},
        {"https://10.0.0.1", LinkLevel::yellow, {"ip_host"}},
        {"http://[::1]:8080/", LinkLevel::yellow, {"ip_host", "no_https"}},
        {"xn--80ak6aa92e.com", LinkLevel::yellow, {"punycode"}},
        {"магазинshop.рф", LinkLevel::yellow, {"mixed_script"}},
        {"пример.рф", LinkLevel::green, {}},
        // User information before "@".
        {"https://sberbank.ru@evil.example", LinkLevel::red, {"at_sign", "brand_in_subdomain"}},
        {"https://sberbank@evil.example", LinkLevel::red, {"at_sign", "brand_in_subdomain"}},
        {"https://user@example.com", LinkLevel::yellow, {"at_sign"}},
        {"https://user@sberbank.ru", LinkLevel::yellow, {"at_sign"}},
        // Addresses that do not parse or have no host.
        {"https://exa mple.com", LinkLevel::yellow, {"bad_url"}},
        {"https://example.com:80x/", LinkLevel::yellow, {"bad_url"}},
        {"http:example.com", LinkLevel::yellow, {"bad_url"}},
        {"https://user@/path", LinkLevel::yellow, {"bad_url"}},
        {"https://%zz.com", LinkLevel::yellow, {"bad_url"}},
    };
    for (const auto& c : cases) {
        const LinkRating r = analyzeLink(QString::fromUtf8(c.link));
        // Wrapping one side in std::string makes the comparison go by content; two char pointers
        // would be compared by address.
        EXPECT_EQ(levelName(r.level), std::string(levelName(c.level))) << c.link;
        EXPECT_EQ(r.reasons, c.reasons) << c.link << " gave " << r.reasons.join(',').toStdString();
    }
}

TEST(LinkAnalysis, ADirectionControlInAnAddressIsRed) {
    // Each control sits in the path of an otherwise official address, and the finding replaces the
    // official reason. U+202E, for one, makes "gpj.exe" read as "exe.jpg" on screen.
    for (const char16_t control : {u'\u202E', u'\u202D', u'\u2066', u'\u200F', u'\u061C'}) {
        const LinkRating rating =
            analyzeLink(QStringLiteral("https://www.sberbank.ru/") + QChar(control) + QStringLiteral("gpj.exe"));
        EXPECT_EQ(rating.level, LinkLevel::red) << int(control);
        EXPECT_EQ(rating.reasons, QStringList{QStringLiteral("direction_override")});
    }
    EXPECT_EQ(analyzeLink(QStringLiteral("https://www.sberbank.ru/ru/person")).level, LinkLevel::green);
}

TEST(LinkAnalysis, SkeletonFoldsLookAlikes) {
    // Letter pairs can fold to one letter, so "rnvv" becomes "mw", and both 1 and i end as l, so
    // swapping them gives the same skeleton. In "сбер" only the б stays Cyrillic.
    const std::pair<const char*, const char*> cases[] = {
        {"rnvv", "mw"},  {"SBERBANK", "sberbank"}, {"0z0n", "ozon"}, {"1i", "ll"},
        {"\u0456", "i"}, {"сбер", "cбep"},         {"3", "e"},       {"ԁӏ", "dl"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(homoglyphSkeleton(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(LinkAnalysis, RegistrableDomainIsTheLastTwoLabels) {
    // Leading labels are dropped, and a name with a single label comes back whole.
    EXPECT_EQ(registrableDomain("a.b.sberbank.ru"), "sberbank.ru");
    EXPECT_EQ(registrableDomain("sberbank.ru"), "sberbank.ru");
    EXPECT_EQ(registrableDomain("localhost"), "localhost");
}

TEST(LinkAnalysis, ExtractsDomainLikeWords) {
    // Closing punctuation is trimmed from a match, file names such as data.zip are passed over, a
    // mail address yields only its host, and a no-break space ends a link.
    const std::pair<const char*, QStringList> cases[] = {
        {"Зайдите на sberbank.ru.", {"sberbank.ru"}},
        {"см. https://example.com/a?b=1, и www.test.org!", {"https://example.com/a?b=1", "www.test.org"}},
        {"(ссылка: clck.ru/abc)", {"clck.ru/abc"}},
        {"Файл отчёт.pdf и app.apk, архив data.zip", {}},
        {"Пришлите на пример.рф сегодня", {"пример.рф"}},
        {"user@evil.example", {"evil.example"}},
        {"путь https://a.ru/x\u00a0дальше", {"https://a.ru/x"}},
        {"нет ссылок тут", {}},
    };
    for (const auto& [text, links] : cases) EXPECT_EQ(extractLinks(QString::fromUtf8(text)), links) << text;
}

TEST(LinkAnalysis, AdversarialTextFinishes) {
    // Each input is exactly 4096 UTF-16 units long, for example 8 + 2 × 2044 for the third and 3 ×
    // 1365 + 1 for the fourth.
    const QString inputs[] = {
        QString("a.").repeated(2048),
        QString("a-").repeated(2048),
        QStringLiteral("https://") + QString("x.").repeated(2044),
        QString("a.b").repeated(1365) + QLatin1Char('1'),
        QStringLiteral("a.ru/") + QString("x").repeated(4091),
        QString("ж.").repeated(2048),
    };
    for (const QString& input : inputs) {
        orvel::test::ThreadCpuTimer timer;
        const QStringList links = extractLinks(input);
        // The ratings are discarded; the call is here so that its cost counts against the budget.
        for (const QString& l : links) analyzeLink(l);
        EXPECT_LT(timer.elapsed(), orvel::test::cpuBudget(1000)) << input.left(20).toStdString();
        // A link placed after the long run must still be found, which shows that the text is
        // scanned to its end and not abandoned early.
        const QStringList withLink = extractLinks(input + QStringLiteral(" sberbank.ru"));
        ASSERT_FALSE(withLink.isEmpty());
        EXPECT_EQ(withLink.back(), "sberbank.ru") << input.left(20).toStdString();
    }
}
