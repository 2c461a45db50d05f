/*
 * Applies the user's edits to the document object in memory, covering notes, plan, health diary,
 * tasks, deadlines, payments, money and habits. Bad input goes out as an exception from refuse,
 * and diary additions pass the consent check first. New ids combine the caller's time with the
 * document's counter and are compared with the ids already held. Some values are derived once and
 * stored with the entry, such as an expense's category and a deadline's warning days.
 */
#include "assistant/organiser/MyDayChanges.h"

#include <cmath>

#include "assistant/organiser/MyDayDates.h"
#include "assistant/organiser/MyDayErrors.h"

namespace orvel::organiser {

namespace {

[[noreturn]] void refuse(const char16_t* message) { throw MyDayArgumentError(QString::fromUtf16(message)); }

// Finite and inside [low, high]; a value that is not finite is outside every range.
bool within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

// Searches all six lists whose records carry an id, not just the one being added to, so an id is
// unique across the document. A new list with ids has to be added here.
bool idTaken(const MyDayDocument& d, const QString& id) {
    const auto in = [&id](const auto& list) {
        for (const auto& r : list)
            if (r.id == id) return true;
        return false;
    };
    return in(d.notes) || in(d.plan) || in(d.meds) || in(d.todos) || in(d.payments) || in(d.deadlines);
}

// The clock is read in milliseconds, so the last three digits are 000 and two calls within one
// millisecond give the same text. The counter or the taken check has to tell them apart.
QString micros(const QDateTime& now) { return QString::number(now.toMSecsSinceEpoch() * 1000); }

}  // namespace

QString newMyDayId(MyDayDocument& document, const QString& prefix, const QDateTime& now) {
    const QString stem = prefix + micros(now);
    QString id;
    // The counter restarts at 0 with each loaded copy, so a candidate may already exist; it
    // advances on every try until one is free. For prefix "n", 5 ms and counter 0 the id is
    // "n50000".
    do {
        id = stem + QString::number(document.idCounter++);
    } while (idTaken(document, id));
    return id;
}

QString newMedicineId(MyDayDocument& document, const QDateTime& now) {
    const QString id = QStringLiteral("m") + micros(now);
    // The plain id is tested but not reserved. Add the medicine before asking for another id at
    // the same time, or both calls return the same one.
    return idTaken(document, id) ? newMyDayId(document, QStringLiteral("m"), now) : id;
}

void requireHealthConsent(const MyDayDocument& document) {
    if (!document.consent.health) throw MyDayStateError(QStringLiteral("нужно согласие на дневник здоровья"));
}

// The result is copied into each deadline when it is added, so changing a number here leaves
// existing deadlines as they are.
int warnDaysOf(const QString& kind) {
    if (kind == QLatin1String("passport")) return 60;
    if (kind == QLatin1String("zagran")) return 120;
    if (kind == QLatin1String("osago") || kind == QLatin1String("techinspect")) return 30;
    if (kind == QLatin1String("vaccine") || kind == QLatin1String("birthday")) return 7;
    return 14;
}

bool isClockTime(const QString& text) { return clockMinutes(text).has_value(); }

void addNote(MyDayDocument& document, const QString& text, const QDateTime& now) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) refuse(u"пустая заметка");
    // Cut on a code-point boundary.
    qsizetype cut = std::min<qsizetype>(trimmed.size(), 2000);
    // A character outside the basic plane takes two units. If the 2000th unit is the first half of
    // such a pair, the cut moves back to 1999 rather than keep half a character.
    if (cut < trimmed.size() && cut > 0 && trimmed.at(cut - 1).isHighSurrogate()) --cut;
    const QString id = newMyDayId(document, QStringLiteral("n"), now);
    document.notes.prepend({id, trimmed.left(cut), now});
}

void addPlanItem(MyDayDocument& document, const QString& title, const QString& time, const QString& place,
                 const QDateTime& now) {
    // The time needs both hour digits: "09:30" passes and "9:30" is refused.
    if (!isClockTime(time) || title.trimmed().isEmpty()) refuse(u"нужны название и время ЧЧ:ММ");
    PlanItem item;
    item.id = newMyDayId(document, QStringLiteral("p"), now);
    item.title = title.trimmed();
    item.at = time;
    item.place = place;
    document.plan.append(item);
}

// The medicine is stored exactly as passed, so the caller must have filled in its id.
void addMedicine(MyDayDocument& document, const Medicine& medicine) {
    requireHealthConsent(document);
    document.meds.append(medicine);
}

void addMeal(MyDayDocument& document, const MealEntry& meal) {
    requireHealthConsent(document);
    // The infinite upper bound leaves only the lower limit in force, while NaN and infinity
    // themselves are still refused by the finite test.
    if (!within(meal.kcal, 0, INFINITY)) refuse(u"калории вне пределов");
    document.meals.append(meal);
}

void addWeight(MyDayDocument& document, double kg, const QDateTime& now) {
    requireHealthConsent(document);
    if (!within(kg, 20, 400)) refuse(u"вес вне пределов");
    document.weights.append({now, kg});
}

void markDoseTaken(MyDayDocument& document, const QString& medicineId, const QString& time, const QDate& day) {
    requireHealthConsent(document);
    // Gives keys such as "2025-03-07|m12|08:00". The set keeps each key once, so marking the same
    // dose again changes nothing.
    document.taken.insert(dateKey(day) + QLatin1Char('|') + medicineId + QLatin1Char('|') + time);
}

// Agreeing covers the health diary only; the server flag is set to false even if it was true.
void agreeToHealthDiary(MyDayDocument& document) { document.consent = {true, false}; }

// Consent is withdrawn along with the entries, so later diary additions are refused until the user
// agrees again. The calorie goal and meal times stay.
void deleteHealthDiary(MyDayDocument& document) {
    document.meds.clear();
    document.meals.clear();
    document.weights.clear();
    document.taken.clear();
    document.consent = {false, false};
}

void addTask(MyDayDocument& document, const QString& title, const std::optional<QDate>& due, const QDateTime& now) {
    if (title.trimmed().isEmpty()) refuse(u"пустое дело");
    TodoItem task;
    task.id = newMyDayId(document, QStringLiteral("t"), now);
    task.title = title.trimmed();
    // An invalid date is not refused; the task is simply stored without a due date.
    if (due && due->isValid()) task.due = dateKey(*due);
    document.todos.append(task);
}

// An id that matches no task leaves the document unchanged and raises nothing.
void markTaskDone(MyDayDocument& document, const QString& taskId) {
    for (TodoItem& t : document.todos)
        if (t.id == taskId) t.done = true;
}

void addDeadline(MyDayDocument& document, const QString& title, const QDate& date, const QString& kind,
                 const QDateTime& now) {
    if (title.trimmed().isEmpty()) refuse(u"нужно название");
    DeadlineItem item;
    item.id = newMyDayId(document, QStringLiteral("d"), now);
    item.title = title.trimmed();
    item.date = QDateTime(date, QTime(0, 0));
    item.kind = kind;
    item.warnDays = warnDaysOf(kind);
    document.deadlines.append(item);
}

void addPayment(MyDayDocument& document, const QString& title, int day, double amount, const QDateTime& now) {
    // Day 31 is accepted although some months lack it; nextPaymentDate moves it to the last day of
    // a shorter month.
    if (day < 1 || day > 31 || title.trimmed().isEmpty()) refuse(u"нужны название и число 1–31");
    if (!within(amount, 0, INFINITY)) refuse(u"сумма вне пределов");
    const QString id = newMyDayId(document, QStringLiteral("pay"), now);
    document.payments.append({id, title.trimmed(), day, amount});
}

void setBudget(MyDayDocument& document, double amount) {
    if (!within(amount, 0, INFINITY)) refuse(u"сумма вне пределов");
    document.budget = amount;
}

void addExpense(MyDayDocument& document, const QString& text, double amount, const QDateTime& now) {
    // The range includes zero, so zero needs its own test. The category is worked out now and
    // stored, so later pattern changes do not move old expenses.
    if (!within(amount, 0, 10'000'000) || amount == 0) refuse(u"сумма вне пределов");
    document.expenses.append({text.trimmed(), amount, now, expenseCategoryOf(text)});
}

// The habit name is not checked; one outside the habit table is still logged, and habitGoal gives
// it a goal of 1.
void logHabit(MyDayDocument& document, const QString& habit, double amount, const QDateTime& now) {
    if (!within(amount, 0, 100'000) || amount == 0) refuse(u"значение вне пределов");
    document.habits.append({now, habit, amount});
}

}  // namespace orvel::organiser
