// Message text as the chat screen shows it: the foreign-language guess, author colours, the escaped
// rich text with entity links and what Copy puts on the clipboard.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextDocument>

#include "chats/conversation/LinkifiedText.h"
#include "chats/conversation/MessageTextRules.h"
#include "support/QtPrinters.h"

namespace orvel::chats {
namespace {

// The guess weighs the letters that remain once links, address-like words, digits and symbols are
// taken out. Too few of them give no verdict, and one English word does not outweigh a Russian
// sentence.
TEST(ChatScreenForeignText, GuessesByWhatRemainsWithoutLinksDigitsAndSymbols) {
    struct Case {
        const char* text;
        bool foreign;
    };
    const Case cases[] = {
        {"ab 😀 12", false},  // two letters left
        {"See you at the station tomorrow morning", true},
        {"Встретимся завтра у вокзала, захвати laptop", false},    // one English word
        {"https://example.com/very-long-path-with-words", false},  // links do not count
        {"mail me: someone.long.name@example.com 12345", false},   // neither e-mail-like words
        {"Привет!!! 👋👋👋 ??? ... 2024", false},
        {"Bonjour, je t'appelle ce soir", true},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(looksForeignText(QString::fromUtf8(c.text)), c.foreign) << c.text;
}

TEST(ChatScreenForeignText, StaysFastOnLongAdversarialInput) {
    // Both inputs are 4096 characters long. In the first, each "a@" looks like the start of an
    // address, which makes a backtracking pattern try again at every position.
    const QString noise = QStringLiteral("a@").repeated(2048);
    const QString mixed = QStringLiteral("ab1 ").repeated(1024);
    EXPECT_FALSE(looksForeignText(noise));
    EXPECT_TRUE(looksForeignText(mixed));
}

TEST(ChatScreenAuthorColor, SameAuthorSameColorFromTheCodeUnitSum) {
    // The index is the sum of the UTF-16 code units modulo 4: "a" gives 97 % 4 = 1, "ab" gives 195
    // % 4 = 3, and an empty id has the sum 0.
    EXPECT_EQ(authorColorIndex(QStringLiteral("a")), 97 % 4);
    EXPECT_EQ(authorColorIndex(QStringLiteral("ab")), (97 + 98) % 4);
    EXPECT_EQ(authorColorIndex(QString()), 0);
    EXPECT_EQ(authorColorOf(QStringLiteral("user-7"), design::OrvelThemeKind::day),
              authorColorOf(QStringLiteral("user-7"), design::OrvelThemeKind::day));
    // The four indices give four different colours.
    QSet<QRgb> colors;
    for (const char* id : {"d", "a", "b", "c"})  // sums 100, 97, 98, 99: indices 0..3
        colors.insert(authorColorOf(QString::fromLatin1(id), design::OrvelThemeKind::day).rgb());
    EXPECT_EQ(colors.size(), 4);
}

// What a rich-text view shows of the html, as plain text.
QString shownText(const QString& html) {
    // toPlainText() decodes the escapes and turns non-breaking spaces into plain ones, so the
    // result can be compared with the original body however the html wrote its spaces.
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// Tested from both sides: the raw tags must not be in the html, and the shown text must equal the
// body, with its line break and double spaces.
TEST(ChatScreenLinkifiedText, MarkupInTheMessageIsShownNotInterpreted) {
    const QString body = QStringLiteral("<b>bold</b> & <a href=\"x\">link</a> <img src=x>\n  two  spaces");
    const QString html = linkifiedHtml(body, {}, Qt::blue);
    EXPECT_FALSE(html.contains(QLatin1String("<b>")));
    EXPECT_FALSE(html.contains(QLatin1String("href=\"x\"")));
    EXPECT_EQ(shownText(html), body);
}

TEST(ChatScreenLinkifiedText, DirectionControlsInsideALinkAreShownByTheirCode) {
    // U+202E is the right-to-left override: a view that obeyed it would draw "fdp.exe" as
    // "exe.pdf" and make the address look like another one.
    const QString link = QStringLiteral("https://bank.ru/") + QChar(0x202E) + QStringLiteral("fdp.exe");
    const QString body = QStringLiteral("see ") + link;
    const std::vector<MessageEntity> one{{MessageEntityKind::url, 4, int(body.size()), link, QUrl(link), {}}};
    const QString shown = shownText(linkifiedHtml(body, one, Qt::blue));
    EXPECT_FALSE(shown.contains(QChar(0x202E))) << "nothing reorders the address";
    EXPECT_TRUE(shown.contains(QStringLiteral("https://bank.ru/") + QChar(0x27E8) + QStringLiteral("U+202E") +
                               QChar(0x27E9) + QStringLiteral("fdp.exe")));
}

TEST(ChatScreenLinkifiedText, EntitiesBecomeLinksAndTheRestStaysText) {
    const QString body = QStringLiteral("go https://a.ru now");
    // Spans are half open: "go " takes 0 to 2, and the twelve characters of the address run from 3
    // up to, not including, 15. The body ends at 19, which the next span uses.
    const std::vector<MessageEntity> one{
        {MessageEntityKind::url, 3, 15, QStringLiteral("https://a.ru"), QUrl(QStringLiteral("https://a.ru")), {}}};
    const QString html = linkifiedHtml(body, one, QColor(0x11, 0x22, 0x33));
    // The href holds the entity's position in the list and not its address, so a tap is resolved
    // through the model.
    EXPECT_TRUE(html.contains(
        QLatin1String("<a href=\"entity:0\" style=\"color:#112233;text-decoration:underline\">https://a.ru</a>")));
    EXPECT_EQ(shownText(html), body);

    // An entity at the very end leaves no plain run after it; the trailing room still follows.
    const std::vector<MessageEntity> atEnd{{MessageEntityKind::url, 3, 19, {}, {}, {}}};
    // The trailing room is html already and is added as it stands, inside the span that wraps the
    // text.
    const QString tail = linkifiedHtml(body, atEnd, Qt::blue, QStringLiteral("&nbsp;&nbsp;"));
    EXPECT_TRUE(tail.endsWith(QLatin1String("now</a>&nbsp;&nbsp;</span>")));

    // Spans past the text are clamped; overlapping ones are shown as text.
    const std::vector<MessageEntity> odd{{MessageEntityKind::url, 0, 2, {}, {}, {}},
                                         {MessageEntityKind::phone, 1, 99, {}, {}, {}}};
    // The second span is cut from 99 to the text's end at 19. It still starts at 1, inside the
    // first span's 0 to 2, so only the first becomes a link.
    const QString clamped = linkifiedHtml(body, odd, Qt::blue);
    EXPECT_EQ(clamped.count(QLatin1String("<a ")), 1);
    EXPECT_EQ(shownText(clamped), body);
}

TEST(ChatScreenLinkifiedText, CopyDropsPlaceholdersAndSurroundingSpace) {
    const QString selected = QStringLiteral("  first") + QChar(QChar::ParagraphSeparator) + QStringLiteral("second") +
                             QChar(0xFFFC) + QString(3, QChar(0x00A0)) + QStringLiteral("\n");
    // A paragraph separator becomes a line break, the object placeholder U+FFFC is dropped, and
    // spaces go only at the two ends, non-breaking ones included.
    EXPECT_EQ(cleanCopiedText(selected), QStringLiteral("first\nsecond"));
}

// Stands in for the real detector: one url from the first "http" to the end of the text. The count
// lets a test see when detection ran again.
struct CountingDetector {
    int calls = 0;
    std::vector<MessageEntity> operator()(const QString& text) {
        ++calls;
        const qsizetype at = text.indexOf(QLatin1String("http"));
        if (at < 0) return {};
        return {{MessageEntityKind::url, int(at), int(text.size()), text.mid(at), QUrl(text.mid(at)), {}}};
    }
};

class LinkifiedModel : public ::testing::Test {
protected:
    void SetUp() override {
        // The detector is installed for the whole process and this lambda points into the fixture,
        // so TearDown() has to replace it before the fixture is gone.
        installMessageEntityDetector([this](const QString& t) { return detector(t); });
    }
    void TearDown() override { installMessageEntityDetector({}); }
    CountingDetector detector;
};

TEST_F(LinkifiedModel, DetectsOncePerTextAndOnlyWithATapHandler) {
    LinkifiedTextModel model;
    model.setText(QStringLiteral("see http://x.ru"));
    EXPECT_EQ(model.entityCount(), 0) << "no handler, no entities";
    EXPECT_EQ(detector.calls, 0);
    // Turning links on runs the detector on the text already set. Colour and trailing room only
    // rebuild the html, so the count stays at 1 until the text changes.
    model.setLinksEnabled(true);
    EXPECT_EQ(model.entityCount(), 1);
    model.setAccent(Qt::red);
    model.setTrailingRoom(6);
    EXPECT_EQ(detector.calls, 1) << "style changes keep the entities";
    model.setText(QStringLiteral("plain words"));
    EXPECT_EQ(model.entityCount(), 0);
    EXPECT_EQ(detector.calls, 2);
    EXPECT_FALSE(model.html().contains(QLatin1String("<a ")));
}

TEST_F(LinkifiedModel, ActivatedLinksNameTheirEntityAndCopyIsClean) {
    LinkifiedTextModel model;
    model.setLinksEnabled(true);
    model.setText(QStringLiteral("see http://x.ru"));
    QSignalSpy taps(&model, &LinkifiedTextModel::entityTapped);
    // Only the first of these names an entity. Index 5 is past the one that was found, and the
    // last is no entity link at all; both must pass without a signal.
    model.activate(QStringLiteral("entity:0"));
    model.activate(QStringLiteral("entity:5"));
    model.activate(QStringLiteral("javascript:alert(1)"));
    ASSERT_EQ(taps.size(), 1);
    const QVariantMap entity = taps.first().first().toMap();
    EXPECT_EQ(entity.value("kind").toString(), QStringLiteral("url"));
    EXPECT_EQ(entity.value("uri").toString(), QStringLiteral("http://x.ru"));

    model.setSelectedText(QStringLiteral(" see http://x.ru") + QChar(0xFFFC));
    model.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("see http://x.ru"));
    // Copying also clears the stored selection.
    EXPECT_TRUE(model.selectedText().isEmpty());
}

TEST_F(LinkifiedModel, ALongTextIsLaidOutAPageAtATimeWithinABoundedWindow) {
    LinkifiedTextModel model;
    model.setLinksEnabled(true);
    // 20 MiB of text, as far as a text can go before the cut: the first page only.
    model.setText(QString(20 * 1024 * 1024, QChar(u'z')));
    EXPECT_TRUE(model.hasMore());
    EXPECT_EQ(model.shownText().size(), kBubblePageLength);
    // The html may be larger than the text because of its markup, but it is bounded by the page
    // and not by the 20 MiB.
    EXPECT_LT(model.html().size(), 3 * kBubblePageLength);

    // 2 MiB of a peer's text, with a link far beyond the first page.
    QString huge(2 * 1024 * 1024, QChar(u'a'));
    // Twelve characters replace twelve, so the length stays at 2 MiB. The address starts one
    // character into the fourth page.
    huge.replace(3 * kBubblePageLength, 12, QStringLiteral(" http://x.ru"));
    model.setText(huge);
    EXPECT_TRUE(model.hasMore());
    EXPECT_EQ(model.shownText().size(), kBubblePageLength);
    EXPECT_LT(model.html().size(), 3 * kBubblePageLength) << "the rich text holds one page, not the whole text";
    EXPECT_TRUE(model.html().contains(QLatin1String("href=\"more:\"")));
    // The link lies in the fourth page, and the detector is given only the first.
    EXPECT_EQ(model.entityCount(), 0) << "detection sees the shown part only";

    // "Show more" is a link of the text itself; it adds a page, and past the window moves it on.
    const std::pair<qsizetype, qsizetype> windows[] = {
        {0, 2 * kBubblePageLength},
        {0, 3 * kBubblePageLength},
        {0, 4 * kBubblePageLength},
        {kBubblePageLength, 5 * kBubblePageLength},
    };
    // One page is shown at the start. Three steps grow the window to four pages, and the fourth
    // step moves it, dropping the first page and adding the fifth, so no more than four are laid
    // out at once.
    for (const auto& [start, end] : windows) {
        model.activate(QStringLiteral("more:"));
        EXPECT_EQ(model.shownText(), huge.mid(start, end - start));
        EXPECT_EQ(model.html().startsWith(QChar(0x2026)), start > 0) << "a cut start is marked";
    }
    EXPECT_EQ(model.entityCount(), 1) << "the link is found once its page shows";

    // A new text starts again from its own beginning, whatever window the previous one had
    // reached.
    model.setText(QStringLiteral("short"));
    EXPECT_FALSE(model.hasMore());
    EXPECT_FALSE(model.html().contains(QLatin1String("more:")));

    // A page never ends inside a surrogate pair.
    QString emoji = QString(kBubblePageLength - 1, QChar(u'b')) + QString::fromUtf8("😀") + QStringLiteral("tail");
    model.setText(emoji);
    // The emoji takes two UTF-16 units, at kBubblePageLength - 1 and kBubblePageLength. A full
    // page would cut between them, so this one ends a unit earlier and the next page starts with
    // the whole pair.
    EXPECT_EQ(model.shownText().size(), kBubblePageLength - 1);
    model.showMore();
    EXPECT_EQ(model.shownText(), emoji);
}

}  // namespace
}  // namespace orvel::chats
