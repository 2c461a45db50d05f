#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel::organiser {

// The organiser's one document: notes, day plan, health diary, tasks, deadlines, payments, money and
// habits. Date-times are local; texts are as the user typed them.

struct NoteEntry {
    QString id;
    QString text;
    QDateTime at;
    friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

struct PlanItem {
    QString id;
    QString title;
    QString at;  // "HH:MM"
    QString place;
    QList<int> weekdays;          // 1 = Monday ... 7 = Sunday; empty = every day
    std::optional<QString> date;  // dateKey of the one day it occurs on
    friend bool operator==(const PlanItem&, const PlanItem&) = default;
};

struct Medicine {
    QString id;
    QString name;
    QString dose;
    QString rule = QStringLiteral("fixed");  // fixed, before_meal, with_meal, after_meal
    int offsetMinutes = 30;
    QStringList meals;
    QStringList times;
    friend bool operator==(const Medicine&, const Medicine&) = default;
};

struct MealEntry {
    QString dish;
    double kcal = 0;
    double p = 0, f = 0, c = 0, fb = 0;
    QDateTime at;
    friend bool operator==(const MealEntry&, const MealEntry&) = default;
};

struct WeightEntry {
    QDateTime at;
    double kg = 0;
    friend bool operator==(const WeightEntry&, const WeightEntry&) = default;
};

struct HealthConsent {
    bool health = false;
    bool server = false;
    friend bool operator==(const HealthConsent&, const HealthConsent&) = default;
};

struct TodoItem {
    QString id;
    QString title;
    std::optional<QString> due;  // dateKey
    QString list = QStringLiteral("дела");
    bool done = false;
    friend bool operator==(const TodoItem&, const TodoItem&) = default;
};

struct PaymentReminder {
    QString id;
    QString title;
    int day = 1;
    double amount = 0;
    friend bool operator==(const PaymentReminder&, const PaymentReminder&) = default;
};

struct DeadlineItem {
    QString id;
    QString title;
    QDateTime date;
    QString kind = QStringLiteral("other");
    int warnDays = 14;
    friend bool operator==(const DeadlineItem&, const DeadlineItem&) = default;
};

struct ExpenseEntry {
    QString text;
    double amount = 0;
    QDateTime at;
    QString category;
    friend bool operator==(const ExpenseEntry&, const ExpenseEntry&) = default;
};

struct HabitEntry {
    QDateTime at;
    QString habit;  // "вода", "сон", "шаги"
    double value = 0;
    friend bool operator==(const HabitEntry&, const HabitEntry&) = default;
};

// Texts kept once each, in the order they were added.
class OrderedTextSet {
public:
    bool contains(const QString& text) const { return index_.contains(text); }
    void insert(const QString& text) {
        if (index_.contains(text)) return;
        index_.insert(text);
        items_.append(text);
    }
    void clear() {
        items_.clear();
        index_.clear();
    }
    const QStringList& items() const { return items_; }
    friend bool operator==(const OrderedTextSet& a, const OrderedTextSet& b) { return a.items_ == b.items_; }

private:
    QStringList items_;
    QSet<QString> index_;
};

using MealTimes = QList<QPair<QString, QString>>;  // meal key -> "HH:MM", in stored order

MealTimes defaultMealTimes();
std::optional<QString> mealTimeOf(const MealTimes& times, const QString& key);

struct MyDayDocument {
    QList<NoteEntry> notes;  // newest first
    QList<PlanItem> plan;
    QList<Medicine> meds;
    QList<MealEntry> meals;
    QList<WeightEntry> weights;
    OrderedTextSet taken;
    MealTimes mealTimes = defaultMealTimes();
    double goal = 2000;
    HealthConsent consent;
    QList<TodoItem> todos;
    QList<PaymentReminder> payments;
    QList<DeadlineItem> deadlines;
    QList<ExpenseEntry> expenses;
    QList<HabitEntry> habits;
    double budget = 0;
    // Per loaded copy, never stored.
    qint64 idCounter = 0;

    // Equal stored content (the id counter is not part of it).
    bool sameContent(const MyDayDocument& other) const;
};

}  // namespace orvel::organiser
