#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "assistant/organiser/MyDayDocument.h"

namespace orvel::organiser {

// Dates and lists derived from the document that several pages use.

// 2025-03-07: the local date of the instant (the year with as many digits as it has).
QString dateKey(const QDate& day);
QString dateKey(const QDateTime& at);
// Minutes since midnight of an "HH:MM" text, or none when it is not of that form.
std::optional<int> clockMinutes(const QString& time);
// The dose times of a medicine for the meal times, in ascending text order.
QStringList medicineTimes(const Medicine& medicine, const MealTimes& mealTimes);
// The next date on or after today (local midnight) on which the payment falls.
QDate nextPaymentDate(const PaymentReminder& payment, const QDateTime& now);
// The deadline's date; for a birthday its next anniversary on or after today.
QDate nextDeadlineDate(const DeadlineItem& deadline, const QDateTime& now);
// Open tasks by due date, those without one last.
QList<TodoItem> openTodos(const MyDayDocument& document);
// The category of an expense text: the first of the category patterns that occurs in it.
QString expenseCategoryOf(const QString& text);
// Whole calendar days from today to the date (negative: in the past).
qint64 calendarDaysFrom(const QDateTime& now, const QDate& date);

// The eight expense categories in pattern order; the last one catches everything else.
QStringList expenseCategories();

}  // namespace orvel::organiser
