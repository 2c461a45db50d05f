#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "assistant/organiser/MyDayDocument.h"
#include "core/text/AppStrings.h"

namespace orvel::organiser {

// One line of the day's timeline, computed at every build.
struct TimelineEntry {
    QString time;  // "HH:MM"
    QString text;
    QString kind;  // "plan", "med", "meal"
    QString detail;
    bool taken = false;
    QString ref;
    friend bool operator==(const TimelineEntry&, const TimelineEntry&) = default;
};

// Plan items, doses (with health consent) and meal times of the day, by time.
QList<TimelineEntry> dayTimeline(const MyDayDocument& document, const QDate& day,
                                 const AppStrings& strings = AppStrings::current());
// Payments due within 3 days, deadlines inside their warning window, tasks due today or overdue.
QStringList dayAlerts(const MyDayDocument& document, const QDateTime& now,
                      const AppStrings& strings = AppStrings::current());
QString daySummaryText(const MyDayDocument& document, const QDateTime& now,
                       const AppStrings& strings = AppStrings::current());
// "сегодня", "завтра", "через 3 дн.", "просрочено" for a day offset.
QString whenWord(qint64 offset, const AppStrings& strings = AppStrings::current());
// The meal's name on the timeline ("Завтрак"), or the key itself for a meal of its own.
QString mealTitle(const QString& key, const AppStrings& strings = AppStrings::current());

}  // namespace orvel::organiser
