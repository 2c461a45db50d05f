#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include "assistant/organiser/MyDayDocument.h"
#include "core/text/AppStrings.h"

namespace orvel::organiser {

// Expenses of the current calendar month.
double monthSpent(const MyDayDocument& document, const QDateTime& now);
QString monthSpendSummary(const MyDayDocument& document, const QDateTime& now,
                          const AppStrings& strings = AppStrings::current());
// This month's sums per stored category, largest first.
QList<QPair<QString, double>> monthByCategory(const MyDayDocument& document, const QDateTime& now);

}  // namespace orvel::organiser
