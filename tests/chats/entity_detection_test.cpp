// Entities of message text: e-mail addresses, links, phones, street addresses and dates, their
// targets, the order of the passes, and patterns that stay fast on long hostile input.

#include <gtest/gtest.h>

#include <QUrlQuery>

#include "chats/conversation/LinkifiedText.h"
#include "chats/entities/TextEntityDetector.h"
#include "support/CpuTimer.h"
#include "support/QtPrinters.h"

namespace orvel::chats {
namespace {

using Kind = MessageEntityKind;

// Saturday 14 March 2026, 09:15 local time.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 15));

// The expected link comes from the same function the detector's result is compared with, so the
// table checks which words become the address; the encoding itself is pinned in
// `MapLinksEncodeTheAddressAsAFormValue`.
QString mapLink(const char* address) {
    return mapLinkForAddress(QString::fromUtf8(address)).toString(QUrl::FullyEncoded);
}

struct Want {
    Kind kind;
    const char* text;
    QString uri;     // encoded; empty for none
    QDateTime date;  // invalid for none
};

// Writes the found entities on one line for failure messages: kind, span, text, then the target
// and the date, with "-" for a missing one.
std::string describe(const std::vector<MessageEntity>& found) {
    std::string out;
    for (const MessageEntity& e : found)
        out += "[" + messageEntityKindName(e.kind).toStdString() + " " + std::to_string(e.start) + ".." +
               std::to_string(e.end) + " '" + e.text.toStdString() + "' " +
               (e.uri ? e.uri->toString(QUrl::FullyEncoded).toStdString() : std::string("-")) + " " +
               (e.date ? e.date->toString(Qt::ISODate).toStdString() : std::string("-")) + "] ";
    return out;
}

// Compares the result with `want` position by position, so the order of the list is checked as
// well. The sizes are asserted first, because the loop indexes `found` by the length of `want`.
void expectEntities(const QString& text, const std::vector<Want>& want, const QDateTime& now = kNow) {
    const std::vector<MessageEntity> found = detectTextEntities(text, now);
    ASSERT_EQ(found.size(), want.size()) << text.toStdString() << " -> " << describe(found);
    for (size_t i = 0; i < want.size(); ++i) {
        const MessageEntity& e = found[i];
        const QString wantText = QString::fromUtf8(want[i].text);
        SCOPED_TRACE(text.toStdString() + " -> " + describe(found));
        EXPECT_EQ(e.kind, want[i].kind);
        EXPECT_EQ(e.text, wantText);
        // `start` and `end` count UTF-16 units and `end` lies just past the entity. Cutting the
        // span out of the message must give exactly `text`, or the wrong letters would be marked
        // as the link.
        EXPECT_EQ(text.mid(e.start, e.end - e.start), wantText) << "the span covers the text";
        // A missing target is compared as an empty string, and a missing date below as an invalid
        // QDateTime, which is what a `Want` row written with {} holds.
        EXPECT_EQ(e.uri ? e.uri->toString(QUrl::FullyEncoded) : QString(), want[i].uri);
        EXPECT_EQ(e.date.value_or(QDateTime()), want[i].date);
    }
}

// Without a time it gives midnight, which is how the detector reports a date that names no hour.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// One short message for each rule, mostly with a single entity or none. An empty list is a claim
// too: nothing in that text may be taken for an entity.
TEST(TextEntities, FindsWhatEachPassLooksFor) {
    struct Case {
        const char* text;
        std::vector<Want> want;
    };
    // The numeric dates near the end need care. Without a year the month must have two digits, so
    // "3.05" is 3 May but "1.5" and "12.5" are plain numbers; with a two-digit year "1.5.24" is 1
    // May 2024. A day or an hour that does not exist gives nothing at all: "31.04", "31 февраля",
    // "сегодня в 25:00". "12.03" stays in the year of `kNow`, although that day is two days past.
    const Case cases[] = {
        // E-mail first: the domain after "@" is no link.
        {"Пишите на ivan.petrov+news@mail.example.ru сегодня",
         {{Kind::email, "ivan.petrov+news@mail.example.ru", "mailto:ivan.petrov+news@mail.example.ru", {}}}},
        // Sentence punctuation is cut, a balanced bracket stays.
        {"Смотри https://en.wikipedia.org/wiki/Foo_(b)).",
         {{Kind::url, "https://en.wikipedia.org/wiki/Foo_(b)", "https://en.wikipedia.org/wiki/Foo_(b)", {}}}},
        {"(см. https://x.ru/a)", {{Kind::url, "https://x.ru/a", "https://x.ru/a", {}}}},
        {"Заходи на example.ru, там всё", {{Kind::url, "example.ru", "https://example.ru", {}}}},
        {"«ya.ru/путь»…", {{Kind::url, "ya.ru/путь", "https://ya.ru/%D0%BF%D1%83%D1%82%D1%8C", {}}}},
        {"www.Example.COM!", {{Kind::url, "www.Example.COM", "https://www.example.com", {}}}},
        {"HTTP://EXAMPLE.COM/Path", {{Kind::url, "HTTP://EXAMPLE.COM/Path", "http://example.com/Path", {}}}},
        // Starts with "http" but has no scheme: parsed as it is, no host, nothing.
        {"httpbin.org", {}},
        // A domain glued to a word or an address is not a link of its own.
        {"test_example.ru a.b@c", {}},
        // Only ASCII folds: the long s is no "s".
        {"example.\u017Fu", {}},
        {"8 (916) 123-45-67", {{Kind::phone, "8 (916) 123-45-67", "tel:+79161234567", {}}}},
        {"+7 916 123 45 67", {{Kind::phone, "+7 916 123 45 67", "tel:+79161234567", {}}}},
        {"+44 20 7946 0958", {{Kind::phone, "+44 20 7946 0958", "tel:+442079460958", {}}}},
        {"89161234567", {{Kind::phone, "89161234567", "tel:+79161234567", {}}}},
        {"8916123456789", {}},
        // Blanks between the digits may be any white space.
        {"+7\u00A0916\u202F123\u00A045\u00A067",
         {{Kind::phone, "+7\u00A0916\u202F123\u00A045\u00A067", "tel:+79161234567", {}}}},
        {"ул. Ленина, д. 5 корп. 2",
         {{Kind::address, "ул. Ленина, д. 5 корп. 2", mapLink("ул. Ленина, д. 5 корп. 2"), {}}}},
        {"ул. Ленина, д. 5к2", {{Kind::address, "ул. Ленина, д. 5к", mapLink("ул. Ленина, д. 5к"), {}}}},
        {"ул. 8 Марта, 12", {{Kind::address, "ул. 8 Марта, 12", mapLink("ул. 8 Марта, 12"), {}}}},
        {"проспект Мира 15 стр. 3 ",
         {{Kind::address, "проспект Мира 15 стр. 3", mapLink("проспект Мира 15 стр. 3"), {}}}},
        {"Шул. Ленина, 5", {}},
        {"завтра в 9.30", {{Kind::date, "завтра в 9.30", {}, at(2026, 3, 15, 9, 30)}}},
        {"ЗАВТРА В 10:00", {{Kind::date, "ЗАВТРА В 10:00", {}, at(2026, 3, 15, 10, 0)}}},
        {"послезавтра\u3000в\u20097:05", {{Kind::date, "послезавтра\u3000в\u20097:05", {}, at(2026, 3, 16, 7, 5)}}},
        {"сегодня в 18:45", {{Kind::date, "сегодня в 18:45", {}, at(2026, 3, 14, 18, 45)}}},
        {"сегодня в 25:00", {}},
        {"31 февраля", {}},
        {"5 мая в 18:00", {{Kind::date, "5 мая в 18:00", {}, at(2026, 5, 5, 18, 0)}}},
        {"5 Мая 2027 года", {{Kind::date, "5 Мая 2027 года", {}, at(2027, 5, 5)}}},
        {"1 января 2027 г., в 9:00", {{Kind::date, "1 января 2027 г., в 9:00", {}, at(2027, 1, 1, 9, 0)}}},
        {"12.03", {{Kind::date, "12.03", {}, at(2026, 3, 12)}}},
        {"1.5", {}},
        {"12.5", {}},
        {"3.05", {{Kind::date, "3.05", {}, at(2026, 5, 3)}}},
        {"1.5.24", {{Kind::date, "1.5.24", {}, at(2024, 5, 1)}}},
        {"3.50", {}},
        {"31.04", {}},
        {"1.2.3", {}},
        {"12.03.2026, в 14:00", {{Kind::date, "12.03.2026, в 14:00", {}, at(2026, 3, 12, 14, 0)}}},
        // Digits are ASCII only.
        {"\u0661\u0662.\u0660\u0663", {}},
        {"", {}},
        {"просто текст без ничего", {}},
    };
    for (const Case& c : cases) expectEntities(QString::fromUtf8(c.text), c.want);
}

// The e-mail pass runs first, yet the date at the start of the message heads the list: the result
// is ordered by place in the text and not by the pass that found it.
TEST(TextEntities, EarlierPassesWinAndTheListIsSortedByStart) {
    // The phone pass runs before the dates, the address pass before the numeric dates.
    expectEntities(QStringLiteral("12.03 звони +7 916 123-45-67 или a@b.ru, адрес ул. Ленина, 7"),
                   {{Kind::date, "12.03", {}, at(2026, 3, 12)},
                    {Kind::phone, "+7 916 123-45-67", "tel:+79161234567", {}},
                    {Kind::email, "a@b.ru", "mailto:a@b.ru", {}},
                    {Kind::address, "ул. Ленина, 7", mapLink("ул. Ленина, 7"), {}}});
}

// In the first text "1.1" gives no entity, as its month has a single digit.
TEST(TextEntities, RelativeDaysCountFromTheGivenNow) {
    // Late on New Year's Eve "завтра" is in the next year.
    expectEntities(QStringLiteral("завтра в 10:00 и 1.1"), {{Kind::date, "завтра в 10:00", {}, at(2027, 1, 1, 10, 0)}},
                   at(2026, 12, 31, 23, 50));
    // The missing year is taken from `now` even when the day is long past: seen from June 2027,
    // "02.01" is 2 January 2027 and not 2028.
    expectEntities(QStringLiteral("02.01"), {{Kind::date, "02.01", {}, at(2027, 1, 2)}}, at(2027, 6, 1, 12, 0));
}

TEST(TextEntities, AnUnpairedSurrogateDoesNotHideTheRest) {
    const QString text = QStringLiteral("x ") + QChar(0xD800) + QStringLiteral(" пиши a@b.ru 😀 ") + QChar(0xDC00);
    const std::vector<MessageEntity> found = detectTextEntities(text, kNow);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Kind::email);
    EXPECT_EQ(found[0].start, 9);
    EXPECT_EQ(found[0].text, QStringLiteral("a@b.ru"));
}

// In a form value a blank becomes "+", so a real plus must become %2B or it would be read back as
// a blank. The comma and the slash are encoded too, while ".", "~", "_" and "-" stay as they are.
TEST(TextEntities, MapLinksEncodeTheAddressAsAFormValue) {
    const QUrl link = mapLinkForAddress(QStringLiteral("ул. Ленина, д. 5/2 a+b~_-"));
    EXPECT_EQ(
        link.toString(QUrl::FullyEncoded),
        QStringLiteral("https://") + mapServiceHost() +
            QStringLiteral("/maps/?text=%D1%83%D0%BB.+%D0%9B%D0%B5%D0%BD%D0%B8%D0%BD%D0%B0%2C+%D0%B4.+5%2F2+a%2Bb~_-"));
    // The expected link above is built with the same host function, so an empty host would pass
    // there unnoticed.
    EXPECT_FALSE(mapServiceHost().isEmpty());
    EXPECT_EQ(link.scheme(), QStringLiteral("https"));
    EXPECT_EQ(link.path(), QStringLiteral("/maps/"));
}

TEST(TextEntities, TheMessageTextUsesTheRealDetector) {
    // An empty detector is installed before the model gets its text, so the result comes from the
    // real detection and not from a detector set earlier in the same process.
    installMessageEntityDetector({});
    LinkifiedTextModel model;
    model.setLinksEnabled(true);
    model.setText(QStringLiteral("пиши a@b.ru"));
    ASSERT_EQ(model.entityCount(), 1);
    EXPECT_EQ(model.entities()[0].uri, QUrl(QStringLiteral("mailto:a@b.ru")));
}

// The three entities cover both shapes: the e-mail and the link have a target and no date, the day
// has a date and no target. Whole entities are compared, so a field lost on the way, or a Cyrillic
// path encoded twice, would show. A map with an unknown kind gives no entity rather than one of
// some default kind.
TEST(TextEntities, EntitiesCrossToQmlAndBack) {
    for (const MessageEntity& e : detectTextEntities(QStringLiteral("a@b.ru ya.ru/путь завтра в 15:00"), kNow)) {
        const std::optional<MessageEntity> back = messageEntityFromVariant(messageEntityToVariant(e));
        ASSERT_TRUE(back) << e.text.toStdString();
        EXPECT_EQ(*back, e);
    }
    EXPECT_FALSE(messageEntityFromVariant({{QStringLiteral("kind"), QStringLiteral("rocket")}}));
}

// Hostile input of 4096 characters for each pass, with one real entity at the end that must still be
// found (a pattern that runs into PCRE's match limit silently finds nothing).
TEST(TextEntities, LongHostileInputEndsQuicklyAndStillFindsTheEntity) {
    struct Case {
        const char* name;
        const char* opening;
        QString unit;  // repeated to fill the text
        const char* closing;
        const char* tail;
        Kind kind;
        const char* found;
    };
    // Each row repeats a piece that almost matches its pass and then breaks it, so that a pattern
    // with nested or overlapping repeats would try very many splits. "завтра", thousands of blanks
    // and a "в" with no time after it is one such near miss. The tail begins with a blank, which
    // keeps the real entity apart from the run before it.
    const Case cases[] = {
        {"e-mail, no domain after the at", "", QStringLiteral("a."), "@", " x@y.ru", Kind::email, "x@y.ru"},
        {"e-mail, many ats", "", QStringLiteral("a@a"), "", " x@y.ru", Kind::email, "x@y.ru"},
        {"link labels without an ending", "", QStringLiteral("a."), "", " site.ru", Kind::url, "site.ru"},
        {"link, closing brackets", "https://x.ru/", QStringLiteral(")"), "", " y.ru", Kind::url, "y.ru"},
        {"link, hyphens", "", QStringLiteral("a-"), "", " b.io", Kind::url, "b.io"},
        {"phone, long digit runs", "", QStringLiteral(" +") + QString(25, u'1'), "", " +7 916 123-45-67", Kind::phone,
         "+7 916 123-45-67"},
        {"phone, eights", "", QStringLiteral("8 "), "", " +7 916 123-45-67", Kind::phone, "+7 916 123-45-67"},
        {"address, long blanks", "ул. А", QStringLiteral(" "), "x", " ул. Ленина, 5", Kind::address, "ул. Ленина, 5"},
        {"address, many street words", "", QStringLiteral("ул. Ааа, д. "), "", " ул. Мира, 5", Kind::address,
         "ул. Мира, 5"},
        {"relative day, long blanks", "завтра", QStringLiteral(" "), "в", " завтра в 10:00", Kind::date,
         "завтра в 10:00"},
        {"day and month, digit runs", "", QStringLiteral("1 "), "", " 5 мая", Kind::date, "5 мая"},
        {"day and month, blanks after", "5 мая", QStringLiteral(" "), ",", " 6 мая", Kind::date, "6 мая"},
        {"numeric dates, dots", "", QStringLiteral("1.2.3.4."), "", " 12.03", Kind::date, "12.03"},
        {"numeric dates, blanks", "1.12", QStringLiteral(" "), "x", " 12.03", Kind::date, "12.03"},
    };
    for (const Case& c : cases) {
        const QString opening = QString::fromUtf8(c.opening);
        const QString ending = QString::fromUtf8(c.closing) + QString::fromUtf8(c.tail);
        // Whole units fill the room and blanks in front make up the rest. For the long digit runs
        // the ending takes 17 characters and leaves 4079; 151 units of 27 make 4077, so two blanks
        // go first. In front they cannot come between the run and its closing part.
        const qsizetype room = 4096 - opening.size() - ending.size();
        const QString body = c.unit.repeated(room / c.unit.size());
        const QString text = QString(room - body.size(), u' ') + opening + body + ending;
        ASSERT_EQ(text.size(), 4096) << c.name;
        // Started once the text is built, so only detection is measured. It counts the thread's
        // processor time, which other programs on a busy machine do not add to.
        orvel::test::ThreadCpuTimer timer;
        const std::vector<MessageEntity> found = detectTextEntities(text, kNow);
        EXPECT_LT(timer.elapsed(), orvel::test::cpuBudget(1000)) << c.name;
        bool seen = false;
        for (const MessageEntity& e : found) seen = seen || (e.kind == c.kind && e.text == QString::fromUtf8(c.found));
        // The description is cut to 400 bytes, since 4096 characters of filler could yield a very
        // long list.
        EXPECT_TRUE(seen) << c.name << ": " << describe(found).substr(0, 400);
    }
}

}  // namespace
}  // namespace orvel::chats
