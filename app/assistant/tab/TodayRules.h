#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "core/text/AppStrings.h"

namespace orvel::assistant {

// How an agenda line's second row is drawn.
enum class DayNote { plain, ok, action };

// One line of the Today agenda.
struct AgendaLine {
    QString title;
    QString time;  // may be empty
    QString note;  // the second row
    DayNote kind = DayNote::plain;
    QString icon;  // a kit glyph, empty for none
    friend bool operator==(const AgendaLine&, const AgendaLine&) = default;
};

// The greeting of the hour: morning 5-11, afternoon 12-16, evening 17-22, night 23-4.
QString greetingFor(const QTime& time, const AppStrings& strings = AppStrings::current());
// The greeting, ", " and the first word of the display name.
QString greetingLine(const QDateTime& now, const QString& displayName,
                     const AppStrings& strings = AppStrings::current());
// "Вторник, 21 апреля": the full weekday with a capital letter, then the day and the month.
QString todayDateLine(const QDateTime& now, const AppStrings& strings = AppStrings::current());
// The three sample lines of demo mode; Russian in both languages.
std::vector<AgendaLine> sampleAgenda();

}  // namespace orvel::assistant
