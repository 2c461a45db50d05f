/*
 * Sums logged habit amounts per local day and counts the run of days on which a habit's goal was
 * met. Totals are worked out afresh from the document's entries at each call, with days matched by
 * their dateKey text, and the streak steps backwards through those totals one day at a time.
 */
#include "assistant/organiser/Habits.h"

#include "assistant/organiser/MyDayDates.h"

namespace orvel::organiser {

const QList<HabitKind>& habitKinds() {
    static const QList<HabitKind> kinds = {
        {u"вода", {u"Вода", u"Water"}, 2000, 250, {u"+ стакан", u"+ glass"}, {u" мл", u" ml"}},
        {u"сон", {u"Сон", u"Sleep"}, 8, 8, {u"+ 8 ч", u"+ 8 h"}, {u" ч", u" h"}},
        {u"шаги", {u"Шаги", u"Steps"}, 8000, 1000, {u"+ 1 000", u"+ 1,000"}, {u" шагов", u" steps"}},
    };
    return kinds;
}

double habitGoal(const QString& habit) {
    for (const HabitKind& k : habitKinds())
        if (habit == QString::fromUtf16(k.name)) return k.goal;
    return 1;
}

double habitTotalOn(const MyDayDocument& document, const QString& habit, const QDate& day) {
    const QString key = dateKey(day);
    double sum = 0;
    for (const HabitEntry& e : document.habits)
        if (e.habit == habit && dateKey(e.at) == key) sum += e.value;
    return sum;
}

int habitStreak(const MyDayDocument& document, const QString& habit, const QDateTime& now) {
    const double goal = habitGoal(habit);
    // Steps go by calendar day, so a 23- or 25-hour day neither skips nor repeats a date.
    QDate day = now.toLocalTime().date();
    // An unfinished today does not end the streak: 1500 against a goal of 2000 moves the start to
    // yesterday.
    if (habitTotalOn(document, habit, day) < goal) day = day.addDays(-1);
    int count = 0;
    // Every goal is above zero, so a day without entries ends the walk.
    while (habitTotalOn(document, habit, day) >= goal) {
        ++count;
        day = day.addDays(-1);
    }
    return count;
}

}  // namespace orvel::organiser
