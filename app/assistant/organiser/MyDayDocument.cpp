/*
 * Supplies the starting meal times, the lookup of a meal time by key, and the comparison of two
 * documents by content.
 */
#include "assistant/organiser/MyDayDocument.h"

namespace orvel::organiser {

MealTimes defaultMealTimes() {
    return {{QStringLiteral("breakfast"), QStringLiteral("08:00")},
            {QStringLiteral("lunch"), QStringLiteral("13:00")},
            {QStringLiteral("dinner"), QStringLiteral("19:00")}};
}

// If a key occurs twice, the first entry in stored order wins.
std::optional<QString> mealTimeOf(const MealTimes& times, const QString& key) {
    for (const auto& [k, v] : times)
        if (k == key) return v;
    return std::nullopt;
}

bool MyDayDocument::sameContent(const MyDayDocument& o) const {
    // Fields are listed by hand, so a new stored field must be added here or changes to it will go
    // unnoticed.
    return notes == o.notes && plan == o.plan && meds == o.meds && meals == o.meals && weights == o.weights &&
           taken == o.taken && mealTimes == o.mealTimes && goal == o.goal && consent == o.consent && todos == o.todos &&
           payments == o.payments && deadlines == o.deadlines && expenses == o.expenses && habits == o.habits &&
           budget == o.budget;
}

}  // namespace orvel::organiser
