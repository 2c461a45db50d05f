/*
 * Checks the date, time, size and number formatters in Russian and English, both against texts
 * written out by hand and against ICU's own output through a year of dates. The date tests share a
 * fixture that puts the process in one fixed time zone, because their results depend on local
 * time; the number tests do without it. Cases sit in tables holding an instant, a `now` where the
 * result depends on one, and the text expected in each language.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <time.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include "support/QtPrinters.h"

#include "TextTables.h"
#include "core/text/Formatters.h"

using namespace orvel;

namespace {

// Local times of Europe/Berlin, which has daylight-saving changes on 2024-03-31 and 2024-10-27.
class BerlinFormatters : public ::testing::Test {
protected:
    // Runs once before the suite's first test. tzset() makes the C library read TZ again, so the
    // new zone holds for times converted from here on.
    static void SetUpTestSuite() {
        saved_ = qgetenv("TZ");
        // An unset TZ and an empty one both read as an empty array, so the difference is kept
        // here. Writing back an empty value for an unset one could leave later tests in UTC
        // instead of the system's zone.
        hadTz_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    static void TearDownTestSuite() {
        if (hadTz_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
        tzset();
    }
    // The wall-clock time is read in the process's current zone, so it means Berlin time only
    // between the suite's set-up and tear-down.
    static QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    }
    static inline QByteArray saved_;
    static inline bool hadTz_ = false;
};

// One hour in January and two in July show that both standard and summer time are applied. If this
// fails, the other expectations of the suite have no ground to stand on.
TEST_F(BerlinFormatters, TheZoneIsInEffect) {
    EXPECT_EQ(at(2024, 1, 10, 12, 0).offsetFromUtc(), 3600);
    EXPECT_EQ(at(2024, 7, 10, 12, 0).offsetFromUtc(), 7200);
}

TEST_F(BerlinFormatters, SkeletonsInBothLanguages) {
    const QDateTime t = at(2024, 3, 5, 15, 7);  // a Tuesday
    struct Case {
        const char* name;
        QString ruText;
        QString enText;
        QString expectedRu;
        QString expectedEn;
    };
    // The Russian long date is cut to 12 characters, the length of "5 марта 2024", so whatever
    // follows the year is left to the ICU comparison further down. The morning case uses 00:01 for
    // English because a 12-hour clock must print that hour as 12, not 0.
    const Case cases[] = {
        {"clock", formatClockTime(t, ru), formatClockTime(t, en), "15:07", "3:07 PM"},
        {"clock morning", formatClockTime(at(2024, 3, 5, 9, 5), ru), formatClockTime(at(2024, 3, 5, 0, 1), en), "09:05",
         "12:01 AM"},
        {"weekday", formatWeekdayShort(t, ru), formatWeekdayShort(t, en), "вт", "Tue"},
        {"weekday monday", formatWeekdayShort(at(2024, 3, 4, 1, 0), ru), formatWeekdayShort(at(2024, 3, 4, 1, 0), en),
         "пн", "Mon"},
        {"day month short", formatDayMonthShort(t, ru), formatDayMonthShort(t, en), "05.03", "3/5"},
        {"date short", formatDateShort(t, ru), formatDateShort(t, en), "05.03.2024", "3/5/2024"},
        {"day month long", formatDayMonthLong(t, ru), formatDayMonthLong(t, en), "5 марта", "March 5"},
        {"day month long may", formatDayMonthLong(at(2024, 5, 21, 8, 0), ru),
         formatDayMonthLong(at(2024, 5, 21, 8, 0), en), "21 мая", "May 21"},
        {"date long", formatDateLong(t, ru).left(12), formatDateLong(t, en), "5 марта 2024", "March 5, 2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ruText, c.expectedRu);
        EXPECT_EQ(c.enText, c.expectedEn);
        // Locale data may put a no-break space, narrow (U+202F) or ordinary (U+00A0), before AM
        // and PM; the formatters must give a plain one.
        EXPECT_FALSE(c.enText.contains(QChar(0x202F)) || c.enText.contains(QChar(0x00A0)));
    }
    // An instant given in universal time is shown in local time.
    EXPECT_EQ(formatClockTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC), ru), QStringLiteral("15:07"));
    // The same 14:07 UTC is one hour later on the clock in July than in March, so the offset has
    // to come from the instant's own date.
    EXPECT_EQ(formatClockTime(QDateTime(QDate(2024, 7, 5), QTime(14, 7), Qt::UTC), ru), QStringLiteral("16:07"));
    // An invalid instant gives an empty text rather than some default time.
    EXPECT_EQ(formatClockTime(QDateTime(), ru), QString());
}

// ICU's own formatting of a skeleton in a language, on the instant's local wall-clock time.
class IcuSkeleton {
public:
    // A skeleton names only the wanted fields; the locale's data supplies their order and
    // separators. "yMd" thus becomes 05.03.2024 in Russian and 3/5/2024 in English.
    IcuSkeleton(const char* locale, const char* skeleton) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale where(locale);
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(where, status));
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
        format_ = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
        // The call operator passes wall-clock fields labelled as UTC, so the formatter must stay
        // on GMT; with any other offset the hour would be shifted a second time.
        format_->setTimeZone(*icu::TimeZone::getGMT());
        ok_ = U_SUCCESS(status);
    }
    bool ok() const { return ok_; }
    QString operator()(const QDateTime& instant) const {
        const QDateTime local = instant.toLocalTime();
        icu::UnicodeString out;
        // 15:07 in Berlin is handed over as 15:07 UTC and printed as 15:07, which keeps ICU's own
        // zone rules out of the comparison.
        format_->format(UDate(QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch()), out);
        // Both libraries hold UTF-16, so the units are copied as they are, by length, since the
        // buffer need not end in a null. Spaces are normalized because the formatters give plain
        // ones.
        return normalizeSpaces(QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length()));
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
    bool ok_ = false;
};

// Every formatter gives what ICU's pattern generator and formatter give for its skeleton, on every
// day of a leap year (each month and weekday name, one- and two-digit days) at times around noon
// and midnight.
TEST_F(BerlinFormatters, EveryDateAsTheLocaleDataHasIt) {
    using Formatter = QString (*)(const QDateTime&, const AppStrings&);
    struct Case {
        const char* name;
        Formatter format;
        const char* ruSkeleton;
        const char* enSkeleton;
    };
    // Only the clock has two different skeletons: "Hm" demands a 24-hour clock, while the "j" in
    // "jm" leaves the hour cycle to the locale, which for English means 12 hours with AM or PM.
    const Case cases[] = {
        {"clock", formatClockTime, "Hm", "jm"},
        {"weekday short", formatWeekdayShort, "E", "E"},
        {"weekday long", formatWeekdayLong, "EEEE", "EEEE"},
        {"day month short", formatDayMonthShort, "Md", "Md"},
        {"date short", formatDateShort, "yMd", "yMd"},
        {"day month long", formatDayMonthLong, "MMMMd", "MMMMd"},
        {"date long", formatDateLong, "yMMMMd", "yMMMMd"},
    };
    // None of these falls between 02:00 and 03:00, the hour skipped on 2024-03-31, so each one is
    // a real local time on every day of the loop.
    const QTime times[] = {QTime(0, 0),  QTime(0, 1),   QTime(9, 5),  QTime(11, 59),
                           QTime(12, 0), QTime(12, 30), QTime(13, 7), QTime(23, 59)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IcuSkeleton icuRu("ru", c.ruSkeleton);
        const IcuSkeleton icuEn("en", c.enSkeleton);
        ASSERT_TRUE(icuRu.ok() && icuEn.ok());
        int mismatches = 0;
        for (QDate day(2024, 1, 1); day.year() == 2024 && mismatches < 5; day = day.addDays(1)) {
            for (const QTime& time : times) {
                const QDateTime instant(day, time, Qt::LocalTime);
                const QString ruText = c.format(instant, ru);
                const QString enText = c.format(instant, en);
                if (ruText != icuRu(instant) || enText != icuEn(instant)) {
                    ++mismatches;
                    ADD_FAILURE() << instant.toString(Qt::ISODate).toStdString() << ": " << ruText.toStdString()
                                  << " / " << icuRu(instant).toStdString() << ", " << enText.toStdString() << " / "
                                  << icuEn(instant).toStdString();
                }
            }
        }
    }
}

TEST_F(BerlinFormatters, RelativeTime) {
    const QDateTime now = at(2024, 3, 5, 15, 12);
    struct Case {
        const char* name;
        QDateTime instant;
        const char16_t* ruText;
        const char16_t* enText;
    };
    // The limit for "just now" lies at five minutes: 299 seconds is still inside it, while 300
    // seconds before 15:12 gives the clock time 15:07. The last case shares its day and month with
    // `now`, so leaving the year out of the comparison would turn it into today.
    const Case cases[] = {
        {"none", QDateTime(), u"", u""},
        {"4:59 ago", now.addSecs(-299), u"сейчас", u"just now"},
        {"in the future", now.addSecs(3600), u"сейчас", u"just now"},
        {"5 minutes ago", now.addSecs(-300), u"сегодня, 15:07", u"today, 3:07 PM"},
        {"yesterday", at(2024, 3, 4, 23, 0), u"вчера", u"yesterday"},
        {"last year", at(2023, 3, 5, 10, 0), u"05.03.2023", u"3/5/2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatRelativeTime(c.instant, now, ru), QString::fromUtf16(c.ruText));
        EXPECT_EQ(formatRelativeTime(c.instant, now, en), QString::fromUtf16(c.enText));
    }
}

// An instant shown against `now`, in Russian and in English.
struct ShownAt {
    const char* name;
    QDateTime instant;
    QDateTime now;
    const char16_t* ruText;
    const char16_t* enText;
};

// Taking the array by reference lets N be deduced, so a table is passed without its length.
// `format` can be any callable that takes the instant, `now` and the language table, in that
// order.
template <std::size_t N, class Format>
void expectShown(const ShownAt (&cases)[N], Format format) {
    for (const ShownAt& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format(c.instant, c.now, ru), QString::fromUtf16(c.ruText));
        EXPECT_EQ(format(c.instant, c.now, en), QString::fromUtf16(c.enText));
    }
}

// The label follows local calendar dates, not elapsed time: 15 minutes across midnight is already
// yesterday, and later dates show the clock. Six days before Tuesday 5 March is Wednesday 28
// February, shown as a weekday; seven days before is a Tuesday again, so the date takes over.
TEST_F(BerlinFormatters, ListTimestampsAroundMidnightAndAcrossDaylightSaving) {
    const QDateTime tuesday = at(2024, 3, 5, 15, 12);
    // The two clock changes catch day counts made by dividing elapsed time by 24 hours: 22:45
    // would give 0 days and 48:40 would give 2, though both pairs lie on neighbouring dates.
    const ShownAt cases[] = {
        {"none", QDateTime(), tuesday, u"", u""},
        {"15 minutes ago, before midnight", at(2024, 3, 4, 23, 55), at(2024, 3, 5, 0, 10), u"вчера", u"yesterday"},
        {"just after midnight", at(2024, 3, 5, 0, 1), at(2024, 3, 5, 0, 10), u"00:01", u"12:01 AM"},
        {"local date, not UTC date", at(2024, 3, 5, 0, 30), at(2024, 3, 5, 12, 0), u"00:30", u"12:30 AM"},
        {"later today", at(2024, 3, 5, 20, 0), tuesday, u"20:00", u"8:00 PM"},
        {"tomorrow", at(2024, 3, 6, 9, 0), tuesday, u"09:00", u"9:00 AM"},
        {"6 days ago", at(2024, 2, 28, 9, 0), tuesday, u"ср", u"Wed"},
        {"7 days ago", at(2024, 2, 27, 9, 0), tuesday, u"27.02", u"2/27"},
        {"last year", at(2023, 3, 5, 9, 0), tuesday, u"05.03.2023", u"3/5/2023"},
        {"spring change, 22:45 apart", at(2024, 3, 30, 23, 30), at(2024, 3, 31, 23, 15), u"вчера", u"yesterday"},
        {"autumn change, 48:40 apart", at(2024, 10, 26, 0, 10), at(2024, 10, 27, 23, 50), u"вчера", u"yesterday"},
    };
    expectShown(cases, formatListTimestamp);
}

TEST_F(BerlinFormatters, DayHeaders) {
    // Today spans the whole local day, from 00:00 to 23:59, while a single minute across midnight
    // makes yesterday. The year appears only when it differs from that of `now`. Unlike the list
    // timestamps, these words start with a capital.
    const ShownAt cases[] = {
        {"today", at(2024, 3, 5, 0, 0), at(2024, 3, 5, 23, 59), u"Сегодня", u"Today"},
        {"yesterday", at(2024, 3, 4, 23, 59), at(2024, 3, 5, 0, 0), u"Вчера", u"Yesterday"},
        {"yesterday across spring change", at(2024, 3, 31, 0, 30), at(2024, 4, 1, 0, 15), u"Вчера", u"Yesterday"},
        {"yesterday, spring day itself", at(2024, 3, 30, 23, 30), at(2024, 3, 31, 23, 15), u"Вчера", u"Yesterday"},
        {"same year", at(2024, 3, 5, 12, 0), at(2024, 6, 1, 12, 0), u"5 марта", u"March 5"},
        {"other year", at(2023, 3, 5, 12, 0), at(2024, 6, 1, 12, 0), u"5 марта 2023", u"March 5, 2023"},
    };
    expectShown(cases, formatDayHeader);
}

TEST(TextNumbers, FileSizes) {
    struct Case {
        qint64 bytes;
        const char16_t* ruText;
        const char16_t* enText;
    };
    // The unit is chosen from the byte count before rounding, so 1048575 stays in kilobytes and
    // rounds up to 1024 instead of becoming 1.0 MB. Kilobytes are rounded to whole numbers: 1536 /
    // 1024 = 1.5 gives 2, and 2559 / 1024 = 2.499 gives 2 as well. Megabytes are the largest unit,
    // so 5 * 1024 of them print as 5,120.0.
    const Case cases[] = {
        {0, u"0 Б", u"0 B"},
        {1023, u"1023 Б", u"1023 B"},
        {1024, u"1 КБ", u"1 KB"},
        {1536, u"2 КБ", u"2 KB"},
        {2559, u"2 КБ", u"2 KB"},
        {1048575, u"1024 КБ", u"1024 KB"},
        {1048576, u"1,0 МБ", u"1.0 MB"},
        {1572864, u"1,5 МБ", u"1.5 MB"},
        {5LL * 1024 * 1024 * 1024, u"5 120,0 МБ", u"5,120.0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(formatFileSize(c.bytes, ru), QString::fromUtf16(c.ruText));
        EXPECT_EQ(formatFileSize(c.bytes, en), QString::fromUtf16(c.enText));
    }
}

TEST(TextNumbers, OneDecimalAndSpaces) {
    EXPECT_EQ(formatOneDecimal(1.5, ru), QStringLiteral("1,5"));
    EXPECT_EQ(formatOneDecimal(5120, ru), QStringLiteral("5 120,0"));
    EXPECT_EQ(formatOneDecimal(1.5, en), QStringLiteral("1.5"));
    EXPECT_EQ(formatOneDecimal(5120, en), QStringLiteral("5,120.0"));
    EXPECT_EQ(formatOneDecimal(1234567.24, ru), QStringLiteral("1 234 567,2"));
    // The two no-break spaces are written as escapes because they look like plain ones in an
    // editor; the plain space before "d" must come through unchanged.
    EXPECT_EQ(normalizeSpaces(QString::fromUtf16(u"a\u00A0b\u202Fc d")), QStringLiteral("a b c d"));
}

}  // namespace
