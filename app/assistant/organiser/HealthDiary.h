#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "assistant/organiser/MyDayDocument.h"
#include "core/text/AppStrings.h"

namespace orvel::organiser {

// Kilocalories of the meals eaten on the day.
double kcalEatenOn(const MyDayDocument& document, const QDate& day);
// What was eaten today against the goal, and what is left for the next meal.
QString nutritionSummary(const MyDayDocument& document, const QDateTime& now,
                         const AppStrings& strings = AppStrings::current());
// "до еды", "во время еды", "после еды", or empty for a fixed time.
QString medicineRuleWord(const QString& rule, const AppStrings& strings = AppStrings::current());

}  // namespace orvel::organiser
