/*
 * Turns instants and numbers into short display texts in the table's language. The date functions
 * choose a style by the calendar distance between the instant and now, then end in formatPattern,
 * which moves the instant to local time, expands a small pattern language and evens out the
 * spaces. Relative texts are built from list timestamps, so a change to the list rules changes
 * them too.
 */
#include "core/text/Formatters.h"

#include <QLocale>

#include "core/text/FormatterTexts.h"

namespace orvel {
namespace {

// The CLDR patterns of the skeletons shown ("Hm"/"jm", "E", "EEEE", "Md", "yMd", "MMMMd", "yMMMMd"),
// as the locale's pattern generator answers them, in the two languages, with plain spaces for the
// no-break ones. They are expanded with Qt's copy of the same locale data: building ICU's formatters
// for them read over a megabyte of its data into the process at the first date shown.
struct Pattern {
    const char16_t* ru;
    const char16_t* en;
};
constexpr Pattern clockPattern{u"HH:mm", u"h:mm a"};
constexpr Pattern weekdayShortPattern{u"ccc", u"ccc"};
constexpr Pattern weekdayLongPattern{u"cccc", u"cccc"};
constexpr Pattern dayMonthShortPattern{u"dd.MM", u"M/d"};
constexpr Pattern dateShortPattern{u"dd.MM.y", u"M/d/y"};
constexpr Pattern dayMonthLongPattern{u"d MMMM", u"MMMM d"};
constexpr Pattern dateLongPattern{u"d MMMM y '\u0433'.", u"MMMM d, y"};

const QLocale& localeOf(const AppStrings& strings) {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return strings.language() == TextLanguage::En ? english : russian;
}

// The width is a minimum, filled with zeros on the left: 5 in width 2 gives "05", while 12 in
// width 1 stays "12". Callers pass the length of the letter run as the width, which is how "d" and
// "dd" differ.
QString number(int value, qsizetype width) { return QStringLiteral("%1").arg(value, int(width), 10, QLatin1Char('0')); }

// Expands the pattern letters used above: y, M..MMMM, d, dd, ccc, cccc, H, HH, h, mm, a, and quoted
// literals.
QString expand(QStringView pattern, const QLocale& locale, QDate date, QTime time) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            // A quoted literal needs its closing quote: without one indexOf answers -1 and i would
            // go back to 0. The copied part leaves out both quotes.
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // The length of a run of equal letters selects the style, so the run is taken whole before
        // the switch.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c.unicode()) {
            case u'y':
                out += QString::number(date.year());
                break;
            case u'M':
                // Four letters give the month name in the form that stands beside a day (Russian
                // "марта"). Shorter runs give digits, so a pattern with three letters would print
                // March as "003" and needs a branch of its own.
                out += run >= 4 ? locale.monthName(date.month(), QLocale::LongFormat) : number(date.month(), run);
                break;
            case u'd':
                out += number(date.day(), run);
                break;
            case u'c':
                out +=
                    locale.standaloneDayName(date.dayOfWeek(), run >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
                break;
            case u'H':
                out += number(time.hour(), run);
                break;
            case u'h':
                // Maps 0..23 to the 12-hour dial, which has no zero: 0 gives 11 % 12 + 1 = 12, 12
                // gives 23 % 12 + 1 = 12, and 13 gives 24 % 12 + 1 = 1.
                out += number((time.hour() + 11) % 12 + 1, run);
                break;
            case u'm':
                out += number(time.minute(), run);
                break;
            case u'a':
                out += time.hour() < 12 ? locale.amText() : locale.pmText();
                break;
            default:
                // Separators such as ":" and "." are copied as they stand, and so is a letter
                // without a case above.
                out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

// Date and time come from one local conversion, so they agree around midnight. An invalid instant
// gives an empty string.
QString formatPattern(const QDateTime& instant, const AppStrings& strings, const Pattern& pattern) {
    if (!instant.isValid()) return {};
    const QDateTime local = instant.toLocalTime();
    const char16_t* text = strings.language() == TextLanguage::En ? pattern.en : pattern.ru;
    return normalizeSpaces(expand(QStringView(text), localeOf(strings), local.date(), local.time()));
}

}  // namespace

QString normalizeSpaces(QString text) {
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

qint64 dayDifference(const QDateTime& instant, const QDateTime& now) {
    // Compares dates, not elapsed hours: from 23:59 to 00:01 is one day although two minutes
    // passed.
    return instant.toLocalTime().date().daysTo(now.toLocalTime().date());
}

QString formatRelativeTime(const QDateTime& instant, const QDateTime& now, const AppStrings& strings) {
    if (!instant.isValid()) return {};
    // An instant later than now has a negative distance, so it also reads as just now. The test
    // comes before the calendar one: three minutes across midnight are still just now, not
    // yesterday.
    if (instant.msecsTo(now) < 5 * 60 * 1000) return strings.pick(texts::justNow);
    const QString stamp = formatListTimestamp(instant, now, strings);
    // Of the styles a list timestamp can take, the clock time alone contains a colon, so the colon
    // tells that the instant is of today. A clock pattern without one would lose the prefix.
    return stamp.contains(QLatin1Char(':')) ? strings.pick(texts::todayPrefix) + stamp : stamp;
}

QString formatListTimestamp(const QDateTime& instant, const QDateTime& now, const AppStrings& strings) {
    if (!instant.isValid()) return {};
    const qint64 days = dayDifference(instant, now);
    // Later dates have negative differences and show as a clock time too.
    if (days < 1) return formatClockTime(instant, strings);
    if (days == 1) return strings.pick(texts::yesterdayInList);
    // Stops at six days, because seven days back has the same weekday name as today.
    if (days < 7) return formatWeekdayShort(instant, strings);
    // Reached from seven days on. 28 December 2024 seen on 10 January 2025 is 13 days back but in
    // another year, so it shows with its year.
    if (instant.toLocalTime().date().year() == now.toLocalTime().date().year())
        return formatDayMonthShort(instant, strings);
    return formatDateShort(instant, strings);
}

QString formatDayHeader(const QDateTime& instant, const QDateTime& now, const AppStrings& strings) {
    if (!instant.isValid()) return {};
    const qint64 days = dayDifference(instant, now);
    // Tests for exactly 0, unlike the list timestamp, so a later day gets its date as the header.
    if (days == 0) return strings.pick(texts::todayHeader);
    if (days == 1) return strings.pick(texts::yesterdayHeader);
    const int year = instant.toLocalTime().date().year();
    if (year == now.toLocalTime().date().year()) return formatDayMonthLong(instant, strings);
    if (strings.language() == TextLanguage::En) return formatDateLong(instant, strings);
    // Russian long dates carry no year abbreviation: "5 марта 2023".
    return formatDayMonthLong(instant, strings) + QLatin1Char(' ') + QString::number(year);
}

QString formatClockTime(const QDateTime& instant, const AppStrings& strings) {
    return formatPattern(instant, strings, clockPattern);
}

QString formatWeekdayShort(const QDateTime& instant, const AppStrings& strings) {
    return formatPattern(instant, strings, weekdayShortPattern);
}

QString formatWeekdayLong(const QDateTime& instant, const AppStrings& strings) {
    return formatPattern(instant, strings, weekdayLongPattern);
}

QString formatDayMonthShort(const QDateTime& instant, const AppStrings& strings) {
    return formatPattern(instant, strings, dayMonthShortPattern);
}

QString formatDateShort(const QDateTime& instant, const AppStrings& strings) {
    return formatPattern(instant, strings, dateShortPattern);
}

QString formatDayMonthLong(const QDateTime& instant, const AppStrings& strings) {
    return formatPattern(instant, strings, dayMonthLongPattern);
}

QString formatDateLong(const QDateTime& instant, const AppStrings& strings) {
    return formatPattern(instant, strings, dateLongPattern);
}

QString formatOneDecimal(double value, const AppStrings& strings) {
    const QLocale locale(strings.language() == TextLanguage::En ? QLocale::English : QLocale::Russian);
    // The locale supplies the decimal sign and the digit grouping: 2.5 is "2,5" in Russian and
    // "2.5" in English. Russian groups thousands with a no-break space, which normalizeSpaces
    // makes ordinary.
    return normalizeSpaces(locale.toString(value, 'f', 1));
}

QString formatFileSize(qint64 bytes, const AppStrings& strings) {
    if (bytes < 1024) return QString::number(bytes) + strings.pick(texts::bytesUnit);
    // Megabytes begin at exactly 1048576 bytes, shown as 1.0. One byte less stays in the branch
    // below, where (1048575 + 512) / 1024 gives 1024 KB.
    if (bytes > 1048575)
        return formatOneDecimal(double(bytes) / 1048576.0, strings) + strings.pick(texts::megabytesUnit);
    // Halves round away from zero: 1536 bytes are 2 KB.
    return QString::number((bytes + 512) / 1024) + strings.pick(texts::kilobytesUnit);
}

}  // namespace orvel
