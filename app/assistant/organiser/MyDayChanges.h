#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

#include "assistant/organiser/MyDayDocument.h"

namespace orvel::organiser {

// The document's change operations. Each checks first (MyDayArgumentError with the user text, or
// MyDayStateError without health consent) and changes nothing when a check fails; ids are taken only
// after the checks have passed.

// prefix + microseconds since the epoch + the copy's counter; never an id the document already holds.
QString newMyDayId(MyDayDocument& document, const QString& prefix, const QDateTime& now);
// "m" + microseconds, with the counter appended only when that id is taken.
QString newMedicineId(MyDayDocument& document, const QDateTime& now);
void requireHealthConsent(const MyDayDocument& document);
// Days before its date from which a deadline of the kind is announced.
int warnDaysOf(const QString& kind);
// "HH:MM", hours 00-23.
bool isClockTime(const QString& text);

void addNote(MyDayDocument& document, const QString& text, const QDateTime& now);
void addPlanItem(MyDayDocument& document, const QString& title, const QString& time, const QString& place,
                 const QDateTime& now);
void addMedicine(MyDayDocument& document, const Medicine& medicine);
void addMeal(MyDayDocument& document, const MealEntry& meal);
void addWeight(MyDayDocument& document, double kg, const QDateTime& now);
void markDoseTaken(MyDayDocument& document, const QString& medicineId, const QString& time, const QDate& day);
void agreeToHealthDiary(MyDayDocument& document);
void deleteHealthDiary(MyDayDocument& document);
void addTask(MyDayDocument& document, const QString& title, const std::optional<QDate>& due, const QDateTime& now);
void markTaskDone(MyDayDocument& document, const QString& taskId);
void addDeadline(MyDayDocument& document, const QString& title, const QDate& date, const QString& kind,
                 const QDateTime& now);
void addPayment(MyDayDocument& document, const QString& title, int day, double amount, const QDateTime& now);
void setBudget(MyDayDocument& document, double amount);
void addExpense(MyDayDocument& document, const QString& text, double amount, const QDateTime& now);
void logHabit(MyDayDocument& document, const QString& habit, double amount, const QDateTime& now);

}  // namespace orvel::organiser
