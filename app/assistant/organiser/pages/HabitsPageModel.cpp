/*
 * Builds the habits page's rows from the document and logs a tap on a habit's button. rebuild()
 * makes one map per known habit, and texts() supplies the fixed wording around them. log() sends
 * its change through changeMyDay(), and the store's change signal then leads back to rebuild(), so
 * log() never touches the rows itself.
 */
#include "assistant/organiser/pages/HabitsPageModel.h"

#include "assistant/organiser/Habits.h"
#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayFormat.h"
#include "assistant/organiser/pages/OrganiserTexts.h"

namespace orvel::organiser {

void HabitsPageModel::rebuild() {
    const MyDayDocument& d = *document();
    const QDateTime now = this->now();
    habits_.clear();
    for (const HabitKind& kind : habitKinds()) {
        // The habit's name ties a row to its logged data, and log() compares its argument with it.
        // The translated heading is for display alone.
        const QString name = QString::fromUtf16(kind.name);
        const double total = habitTotalOn(d, name, now.toLocalTime().date());
        const int streak = habitStreak(d, name, now);
        // The row lights up once the goal is reached: with a goal of 8, a total of 8 is
        // highlighted and 7 is not. A streak of 0 leaves the note empty.
        habits_.append(QVariantMap{
            {QStringLiteral("name"), name},
            {QStringLiteral("key"), QStringLiteral("habit-") + name},
            {QStringLiteral("heading"), uiText(kind.heading)},
            {QStringLiteral("note"), streak >= 1 ? QString::number(streak) + uiText(texts::daysInARow) : QString()},
            {QStringLiteral("highlight"), total >= kind.goal},
            {QStringLiteral("figure"), formatWhole(total)},
            {QStringLiteral("goalLine"), uiText(texts::of) + formatWhole(kind.goal) + uiText(kind.goalUnit)},
            {QStringLiteral("button"), uiText(kind.buttonLabel)},
            {QStringLiteral("buttonKey"), QStringLiteral("log-") + name}});
    }
}

QVariantMap HabitsPageModel::texts() const {
    return {{QStringLiteral("title"), uiText(texts::habits)},
            {QStringLiteral("back"), uiText(texts::myDay)},
            {QStringLiteral("hint"), uiText(texts::habitsHint)}};
}

// A name that matches no known habit changes nothing.
void HabitsPageModel::log(const QString& habit) {
    for (const HabitKind& kind : habitKinds()) {
        if (habit != QString::fromUtf16(kind.name)) continue;
        const double amount = kind.tapAmount;
        // Name and amount are captured by value because the change may run after this call has
        // returned.
        changeMyDay([habit, amount](MyDayDocument& d, const QDateTime& now) { logHabit(d, habit, amount, now); });
    }
}

}  // namespace orvel::organiser
