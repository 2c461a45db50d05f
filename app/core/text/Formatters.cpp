#include "core/text/Formatters.h"

#include <QLocale>
#include <map>
#include <memory>
#include <string>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "core/text/FormatterTexts.h"

namespace orvel {
namespace {

const char* localeId(const AppStrings& strings) { return strings.language() == TextLanguage::En ? "en" : "ru"; }

// One formatter per language and skeleton, kept per thread (ICU formatters are not shareable).
// They run in UTC on the local wall-clock time that Qt computed, so ICU's own time-zone cache
// never disagrees with Qt's local time.
icu::SimpleDateFormat* formatterFor(const AppStrings& strings, const char* skeleton) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const std::string key = std::string(localeId(strings)) + '|' + skeleton;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeId(strings));
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    format->setTimeZone(*icu::TimeZone::getGMT());
    return cache.emplace(key, std::move(format)).first->second.get();
}

QString formatSkeleton(const QDateTime& instant, const AppStrings& strings, const char* skeleton) {
    if (!instant.isValid()) return {};
    icu::SimpleDateFormat* format = formatterFor(strings, skeleton);
    if (!format) return {};
    const QDateTime local = instant.toLocalTime();
    const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString out;
    format->format(static_cast<UDate>(wallClock.toMSecsSinceEpoch()), out);
    return normalizeSpaces(QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length()));
}

}  // namespace

QString normalizeSpaces(QString text) {
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

qint64 dayDifference(const QDateTime& instant, const QDateTime& now) {
    return instant.toLocalTime().date().daysTo(now.toLocalTime().date());
}

QString formatRelativeTime(const QDateTime& instant, const QDateTime& now, const AppStrings& strings) {
    if (!instant.isValid()) return {};
    if (instant.msecsTo(now) < 5 * 60 * 1000) return strings.pick(texts::justNow);
    const QString stamp = formatListTimestamp(instant, now, strings);
    return stamp.contains(QLatin1Char(':')) ? strings.pick(texts::todayPrefix) + stamp : stamp;
}

QString formatListTimestamp(const QDateTime& instant, const QDateTime& now, const AppStrings& strings) {
    if (!instant.isValid()) return {};
    const qint64 days = dayDifference(instant, now);
    if (days < 1) return formatClockTime(instant, strings);
    if (days == 1) return strings.pick(texts::yesterdayInList);
    if (days < 7) return formatWeekdayShort(instant, strings);
    if (instant.toLocalTime().date().year() == now.toLocalTime().date().year())
        return formatDayMonthShort(instant, strings);
    return formatDateShort(instant, strings);
}

QString formatDayHeader(const QDateTime& instant, const QDateTime& now, const AppStrings& strings) {
    if (!instant.isValid()) return {};
    const qint64 days = dayDifference(instant, now);
    if (days == 0) return strings.pick(texts::todayHeader);
    if (days == 1) return strings.pick(texts::yesterdayHeader);
    const int year = instant.toLocalTime().date().year();
    if (year == now.toLocalTime().date().year()) return formatDayMonthLong(instant, strings);
    if (strings.language() == TextLanguage::En) return formatDateLong(instant, strings);
    // Russian long dates carry no year abbreviation: "5 марта 2023".
    return formatDayMonthLong(instant, strings) + QLatin1Char(' ') + QString::number(year);
}

QString formatClockTime(const QDateTime& instant, const AppStrings& strings) {
    return formatSkeleton(instant, strings, strings.language() == TextLanguage::En ? "jm" : "Hm");
}

QString formatWeekdayShort(const QDateTime& instant, const AppStrings& strings) {
    return formatSkeleton(instant, strings, "E");
}

QString formatWeekdayLong(const QDateTime& instant, const AppStrings& strings) {
    return formatSkeleton(instant, strings, "EEEE");
}

QString formatDayMonthShort(const QDateTime& instant, const AppStrings& strings) {
    return formatSkeleton(instant, strings, "Md");
}

QString formatDateShort(const QDateTime& instant, const AppStrings& strings) {
    return formatSkeleton(instant, strings, "yMd");
}

QString formatDayMonthLong(const QDateTime& instant, const AppStrings& strings) {
    return formatSkeleton(instant, strings, "MMMMd");
}

QString formatDateLong(const QDateTime& instant, const AppStrings& strings) {
    return formatSkeleton(instant, strings, "yMMMMd");
}

QString formatOneDecimal(double value, const AppStrings& strings) {
    const QLocale locale(strings.language() == TextLanguage::En ? QLocale::English : QLocale::Russian);
    return normalizeSpaces(locale.toString(value, 'f', 1));
}

QString formatFileSize(qint64 bytes, const AppStrings& strings) {
    if (bytes < 1024) return QString::number(bytes) + strings.pick(texts::bytesUnit);
    if (bytes > 1048575)
        return formatOneDecimal(double(bytes) / 1048576.0, strings) + strings.pick(texts::megabytesUnit);
    // Halves round away from zero: 1536 bytes are 2 KB.
    return QString::number((bytes + 512) / 1024) + strings.pick(texts::kilobytesUnit);
}

}  // namespace orvel
