#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "assistant/organiser/MyDayDocument.h"
#include "core/text/TextTypes.h"

namespace orvel::organiser {

// One of the three tracked habits with its fixed daily goal and the amount one tap logs.
struct HabitKind {
    const char16_t* name;  // stored "h"
    TextPair heading;
    double goal;
    double tapAmount;
    TextPair buttonLabel;
    TextPair goalUnit;
};

const QList<HabitKind>& habitKinds();
// The habit's daily goal; 1 for a name not in the table.
double habitGoal(const QString& habit);
double habitTotalOn(const MyDayDocument& document, const QString& habit, const QDate& day);
// Consecutive days with the goal reached, ending today, or yesterday while today is unfinished.
int habitStreak(const MyDayDocument& document, const QString& habit, const QDateTime& now);

}  // namespace orvel::organiser
