/*
 * Turns instants held as microseconds since 1970 into ISO 8601 text and back. Calendar work goes
 * through a day count: writing adds the UTC offset to the instant, splits the sum into days and
 * time of day and prints the digits, while reading rebuilds the wall-clock time from its fields
 * and subtracts the offset again. Reading first tries a fixed-position scan of the form written
 * here and turns to regular expressions for other spellings. Local offsets come from the system,
 * so the stored text of a local value depends on the machine's time zone.
 */
#include "data/db/DbDateTime.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <ctime>
#include <stdexcept>

#include "data/db/DbErrors.h"

namespace orvel::data {
namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Rounds towards minus infinity where plain division rounds towards zero, which keeps times before
// 1970 right: floorDiv(-1, 1000) is -1, not 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    // The year is counted from March, so the leap day falls at its very end and January and
    // February belong to the year before. 1970-01-01 becomes year 1969: era 4, year of era 369,
    // day of year 306, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

struct Civil {
    qint64 year;
    unsigned month, day;
};

Civil civilFromDays(qint64 z) {
    // Undoes daysFromCivil: the shift moves day 0 from 1970-01-01 to 0000-03-01, where an era of
    // 146097 days (400 years) starts.
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March as 0. Day of year 306 gives mp 10, which is January; the return
    // below then adds back the year that January and February were moved by.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

bool isLeap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(qint64 y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// The local UTC offset at an instant. Taken from the C library where it can say so: Qt's local
// time answers the later offset for a wall-clock time that occurs twice (after a clock change).
int localOffsetAt(qint64 micros) {
#ifdef Q_OS_WIN
    return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::UTC));
#else
    const time_t seconds = time_t(floorDiv(micros, kMicrosPerSecond));
    struct tm parts {};
    if (!localtime_r(&seconds, &parts)) return 0;
    return int(parts.tm_gmtoff);
#endif
}

// The form this layer writes, read without regular expressions:
// "YYYY-MM-DDTHH:MM:SS.mmm[uuu]" then "Z" or " +HH:MM". Answers false for anything else.
bool parseWrittenForm(QStringView t, qint64& wallMicros, qint64& offsetSeconds, bool& utc) {
    // Takes ASCII digits alone and does not check the range it reads, so the size test below has
    // to come before the first call.
    const auto digits = [&t](qsizetype at, int count, qint64& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = t[at + i].unicode();
            if (c < u'0' || c > u'9') return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    const qsizetype size = t.size();
    qsizetype fractionDigits = 0;
    // Twenty characters lead up to the fraction, then come 3 or 6 digits, then 1 character for Z
    // or 7 for an offset. The four possible sums differ, so the length alone settles the layout
    // and keeps the fixed indexes below inside the text.
    if (size == 24 || size == 30)
        fractionDigits = 3;
    else if (size == 27 || size == 33)
        fractionDigits = 6;
    else
        return false;
    if (t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':' || t[19] != u'.') return false;
    qint64 y, mo, d, h, mi, se, frac;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !digits(11, 2, h) || !digits(14, 2, mi) ||
        !digits(17, 2, se) || !digits(20, int(fractionDigits), frac))
        return false;
    // The month has to be tested before daysInMonth uses it as an index. Hour 24 and second 60 are
    // refused here and again by the regular expression path, which ends in DataError.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, unsigned(mo)) || h > 23 || mi > 59 || se > 59) return false;
    if (fractionDigits == 3) frac *= 1000;
    const qsizetype rest = 20 + fractionDigits;
    if (size - rest == 1) {
        if (t[rest] != u'Z') return false;
        utc = true;
        offsetSeconds = 0;
    } else {
        qint64 oh, om;
        if (t[rest] != u' ' || (t[rest + 1] != u'+' && t[rest + 1] != u'-') || t[rest + 4] != u':' ||
            !digits(rest + 2, 2, oh) || !digits(rest + 5, 2, om))
            return false;
        utc = false;
        // The sign covers hours and minutes together: -03:30 gives -12600 seconds.
        offsetSeconds = (oh * 60 + om) * 60 * (t[rest + 1] == u'-' ? -1 : 1);
    }
    // The results are set only after the last test, so an answer of false leaves the caller's
    // variables untouched.
    wallMicros = daysFromCivil(y, unsigned(mo), unsigned(d)) * kMicrosPerDay +
                 (h * 3600 + mi * 60 + se) * kMicrosPerSecond + frac;
    return true;
}

[[noreturn]] void badText(QStringView text) {
    throw DataError(QStringLiteral("Stored date-time is not ISO 8601: \"%1\"").arg(text.left(64)));
}

}  // namespace

DbDateTime DbDateTime::fromQDateTime(const QDateTime& dt) {
    return DbDateTime(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC);
}

DbDateTime DbDateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int micro, bool utc) {
    const qint64 wall = daysFromCivil(year, unsigned(month), unsigned(day)) * kMicrosPerDay +
                        (qint64(hour) * 3600 + minute * 60 + second) * kMicrosPerSecond + micro;
    if (utc) return DbDateTime(wall, true);
    // Qt finds the instant here, because the offset in force depends on the date itself. It is
    // given whole seconds, so the microseconds are added afterwards.
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return DbDateTime(local.toMSecsSinceEpoch() * 1000 + micro, false);
}

qint64 DbDateTime::millisSinceEpoch() const { return floorDiv(micros_, 1000); }

QDateTime DbDateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(), utc_ ? Qt::UTC : Qt::LocalTime);
}

int DbDateTime::offsetSeconds() const { return utc_ ? 0 : localOffsetAt(micros_); }

namespace {

// Writes `v` as `width` decimal digits, zero-padded; answers the end.
char16_t* putDigits(char16_t* at, qint64 v, int width) {
    // Fills from the right, so digits beyond `width` would be dropped silently; `v` must not be
    // negative and has to fit.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char16_t(u'0' + v % 10);
        v /= 10;
    }
    return at + width;
}

// "YYYY-MM-DD<sep>HH:MM:SS.mmm[uuu]" of a wall-clock time, then `tail`.
QString wallClockTextOf(qint64 wall, char16_t sep, QStringView tail) {
    // Flooring keeps the time of day non-negative: a wall time of -1 is day -1 plus 86399999999
    // microseconds, printed as 1969-12-31 23:59:59.999999.
    const qint64 days = floorDiv(wall, kMicrosPerDay);
    const qint64 inDay = wall - days * kMicrosPerDay;
    const Civil c = civilFromDays(days);
    if (c.year < 0 || c.year > 9999) throw std::invalid_argument("date-time year outside 0..9999 cannot be stored");
    const qint64 secs = inDay / kMicrosPerSecond;
    const qint64 frac = inDay % kMicrosPerSecond;
    // Up to 26 characters come before the tail, which leaves room for a tail of 14; the longest
    // one passed in has 7.
    char16_t text[40];
    char16_t* at = putDigits(text, c.year, 4);
    *at++ = u'-';
    at = putDigits(at, c.month, 2);
    *at++ = u'-';
    at = putDigits(at, c.day, 2);
    *at++ = sep;
    at = putDigits(at, secs / 3600, 2);
    *at++ = u':';
    at = putDigits(at, secs / 60 % 60, 2);
    *at++ = u':';
    at = putDigits(at, secs % 60, 2);
    *at++ = u'.';
    at = putDigits(at, frac / 1000, 3);
    // Keeps to the two lengths parseWrittenForm knows: 500000 is written as .500 and 500250 as
    // .500250.
    if (frac % 1000 != 0) at = putDigits(at, frac % 1000, 3);
    for (const QChar ch : tail) *at++ = ch.unicode();
    return QString(reinterpret_cast<const QChar*>(text), at - text);
}

}  // namespace

QString DbDateTime::wallClockText(QChar sep, int offset, QStringView tail) const {
    return wallClockTextOf(micros_ + qint64(offset) * kMicrosPerSecond, sep.unicode(), tail);
}

QString DbDateTime::toStoredText() const {
    if (utc_) return wallClockText(u'T', 0, u"Z");
    const int offset = offsetSeconds();
    // The zone text holds only hours and minutes; dropping the seconds would make the value read
    // back as another instant.
    if (offset % 60 != 0) throw std::invalid_argument("a local time whose UTC offset has seconds cannot be stored");
    const int abs = offset < 0 ? -offset : offset;
    if (abs >= 100 * 3600) throw std::invalid_argument("a UTC offset of a hundred hours cannot be stored");
    char16_t zone[7] = {u' ', offset < 0 ? u'-' : u'+'};
    // The + 1 skips index 4, which the colon fills next. An offset of -12600 gives " -03:30".
    putDigits(putDigits(zone + 2, abs / 3600, 2) + 1, abs / 60 % 60, 2);
    zone[4] = u':';
    return wallClockText(u'T', offset, QStringView(zone, 7));
}

QString DbDateTime::toDisplayText() const {
    return wallClockText(u' ', offsetSeconds(), utc_ ? QStringView(u"Z") : QStringView());
}

DbDateTime DbDateTime::parseStored(QStringView text) {
    // Only tells whether the text ends in something shaped like an offset; the pattern below does
    // the actual reading.
    static const QRegularExpression endsInOffset(QStringLiteral(R"( ?([-+])(\d\d)(?::?(\d\d))?$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    qint64 wallMicros = 0, offsetSeconds = 0;
    bool utc = true;
    // The instant is the wall-clock time minus the offset: 14:05:09.500 +03:00 is 11:05:09.500
    // UTC.
    if (parseWrittenForm(text, wallMicros, offsetSeconds, utc))
        return DbDateTime(wallMicros - offsetSeconds * kMicrosPerSecond, utc);

    QString source = text.toString();
    const bool withOffset = endsInOffset.match(source).hasMatch();
    // Text with neither an offset nor a Z is taken as UTC by adding the Z: "2025-03-01 14:05" is
    // read as "2025-03-01 14:05Z".
    if (!withOffset && !source.endsWith(u'Z')) source += u'Z';
    const auto m = iso.match(source);
    if (!m.hasMatch()) badText(text);

    const qint64 year = m.captured(1).toLongLong();
    const unsigned month = m.captured(2).toUInt();
    const unsigned day = m.captured(3).toUInt();
    // Time fields that are left out are captured as empty text, which converts to 0.
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        badText(text);
    // Pads or cuts the fraction to microseconds: "5" becomes 500000 and "1234567" becomes 123456.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    const qint64 micro = fraction.toLongLong();
    const qint64 wall = daysFromCivil(year, month, day) * kMicrosPerDay +
                        (qint64(hour) * 3600 + minute * 60 + second) * kMicrosPerSecond + micro;

    if (m.capturedLength(8) == 0) {
        // No zone designator at all: a local wall-clock time.
        if (year < 0 || year > 9999) badText(text);
        // A bare date such as 2025-03-01 gets here: its "-01" looks like an offset to
        // endsInOffset, so no Z was added, and the pattern allows a zone only after a time.
        return fromParts(int(year), int(month), int(day), hour, minute, second, int(micro), false);
    }
    qint64 offset = 0;
    if (m.capturedLength(9) > 0) {
        offset = (m.captured(10).toLongLong() * 60 + m.captured(11).toLongLong()) * 60;
        if (m.captured(9) == u"-") offset = -offset;
    }
    // The offset serves to find the instant and is not kept; a value read with one is local and is
    // written again with this machine's offset.
    return DbDateTime(wall - offset * kMicrosPerSecond, !withOffset);
}

}  // namespace orvel::data
