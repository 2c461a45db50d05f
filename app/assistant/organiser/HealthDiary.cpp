/*
 * Turns the logged meals into a day's kilocalorie total and a sentence comparing it with the goal,
 * in English or Russian. The sentence takes the day's total first, then ties what is left to the
 * next meal time still ahead, or states it alone when no meal remains. Lookups turn stored meal
 * and medicine rule keys into display words.
 */
#include "assistant/organiser/HealthDiary.h"

#include <algorithm>

#include "assistant/organiser/MyDayDates.h"
#include "assistant/organiser/MyDayFormat.h"

namespace orvel::organiser {

namespace {

QString mealWord(const QString& key, const AppStrings& s) {
    if (key == QLatin1String("breakfast")) return s.pick({u"завтрак", u"breakfast"});
    if (key == QLatin1String("lunch")) return s.pick({u"обед", u"lunch"});
    if (key == QLatin1String("dinner")) return s.pick({u"ужин", u"dinner"});
    return key;
}

}  // namespace

double kcalEatenOn(const MyDayDocument& document, const QDate& day) {
    const QString key = dateKey(day);
    double sum = 0;
    for (const MealEntry& m : document.meals)
        if (dateKey(m.at) == key) sum += m.kcal;
    return sum;
}

QString nutritionSummary(const MyDayDocument& document, const QDateTime& now, const AppStrings& s) {
    const QDateTime local = now.toLocalTime();
    const double eaten = kcalEatenOn(document, local.date());
    const double goal = document.goal;
    const double left = goal - eaten;
    const bool en = s.language() == TextLanguage::En;
    const QString eatenText = formatWhole(eaten, s);
    const QString goalText = formatWhole(goal, s);
    // Being over the goal returns here, so what is left below is zero or more; hitting the goal
    // exactly still gets the ordinary sentence.
    if (left < 0) {
        const QString over = formatWhole(-left, s);
        return en ? QStringLiteral("Eaten %1 — %2 over your goal of %3.").arg(eatenText, over, goalText)
                  : QStringLiteral("Съели %1 — на %2 больше нормы %3.").arg(eatenText, over, goalText);
    }
    const int nowMinutes = local.time().hour() * 60 + local.time().minute();
    QList<QPair<QString, QString>> ahead;
    for (const auto& [key, time] : document.mealTimes) {
        const std::optional<int> minutes = clockMinutes(time);
        // The comparison is strict, so a 13:00 lunch is no longer ahead at 13:00. Times that do
        // not parse are skipped.
        if (minutes && *minutes > nowMinutes) ahead.append({key, time});
    }
    // Only zero-padded "HH:MM" texts reach this point, so text order is time order. The stable
    // sort keeps stored order for meals at the same time.
    std::stable_sort(ahead.begin(), ahead.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    const QString leftText = formatWhole(left, s);
    QString tail;
    if (!ahead.isEmpty()) {
        const QString word = mealWord(ahead.first().first, s);
        const QString& time = ahead.first().second;
        tail = en ? QStringLiteral(" About %1 kcal left for %2 by %3.").arg(leftText, word, time)
                  : QStringLiteral(" На %1 до %2 — около %3 ккал.").arg(word, time, leftText);
    } else {
        tail = en ? QStringLiteral(" %1 kcal left.").arg(leftText) : QStringLiteral(" Осталось %1 ккал.").arg(leftText);
    }
    // The tail is joined on after the substitution, so a percent sign in a meal's own key is not
    // taken for a placeholder.
    return (en ? QStringLiteral("Eaten %1 of %2.") : QStringLiteral("Съели %1 из %2.")).arg(eatenText, goalText) + tail;
}

QString medicineRuleWord(const QString& rule, const AppStrings& s) {
    if (rule == QLatin1String("before_meal")) return s.pick({u"до еды", u"before meals"});
    if (rule == QLatin1String("with_meal")) return s.pick({u"во время еды", u"with meals"});
    if (rule == QLatin1String("after_meal")) return s.pick({u"после еды", u"after meals"});
    return {};
}

}  // namespace orvel::organiser
