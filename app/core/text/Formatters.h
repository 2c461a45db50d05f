#pragma once

#include <QDateTime>
#include <QString>

#include "core/async/Clock.h"
#include "core/text/AppStrings.h"

namespace orvel {

// Shared formatters. Instants are shown in local time; an invalid QDateTime stands for "none".
// Every result is in the given table's language (the current one by default), with CLDR patterns,
// and has its no-break and narrow no-break spaces replaced by ordinary ones.

QString normalizeSpaces(QString text);

// Calendar days from the instant's local date to now's local date (1: yesterday; negative: later).
qint64 dayDifference(const QDateTime& instant, const QDateTime& now);

QString formatRelativeTime(const QDateTime& instant, const QDateTime& now = systemClock().now(),
                           const AppStrings& strings = AppStrings::current());
QString formatListTimestamp(const QDateTime& instant, const QDateTime& now,
                            const AppStrings& strings = AppStrings::current());
QString formatDayHeader(const QDateTime& instant, const QDateTime& now,
                        const AppStrings& strings = AppStrings::current());
QString formatClockTime(const QDateTime& instant, const AppStrings& strings = AppStrings::current());
QString formatWeekdayShort(const QDateTime& instant, const AppStrings& strings = AppStrings::current());
// The full weekday name ("EEEE"), in the language's own case ("вторник", "Tuesday").
QString formatWeekdayLong(const QDateTime& instant, const AppStrings& strings = AppStrings::current());
QString formatDayMonthShort(const QDateTime& instant, const AppStrings& strings = AppStrings::current());
QString formatDateShort(const QDateTime& instant, const AppStrings& strings = AppStrings::current());
QString formatDayMonthLong(const QDateTime& instant, const AppStrings& strings = AppStrings::current());
QString formatDateLong(const QDateTime& instant, const AppStrings& strings = AppStrings::current());
QString formatFileSize(qint64 bytes, const AppStrings& strings = AppStrings::current());
QString formatOneDecimal(double value, const AppStrings& strings = AppStrings::current());

}  // namespace orvel
