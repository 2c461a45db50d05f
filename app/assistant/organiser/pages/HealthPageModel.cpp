/*
 * Fills the health page from the document and turns its dialogs into changes. rebuild() copies
 * consent, food, medicines and weight into display strings. The add methods check the typed texts
 * in field order and return a sentence for the first that does not fit. What passes goes to
 * changeMyDayChecked(), which may still refuse it, while agreeing and deleting carry no typed
 * value and use changeMyDay().
 */
#include "assistant/organiser/pages/HealthPageModel.h"

#include "assistant/organiser/HealthDiary.h"
#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayDates.h"
#include "assistant/organiser/MyDayFormat.h"
#include "assistant/organiser/pages/OrganiserTexts.h"
#include "core/text/Formatters.h"

namespace orvel::organiser {

namespace {

// Accepts both decimal marks: "72,5" becomes "72.5" before it is read. The text is taken by value,
// so the caller's field keeps its comma.
std::optional<double> decimalWithComma(QString text) {
    return readDecimal(text.replace(QLatin1Char(','), QLatin1Char('.')));
}

}  // namespace

void HealthPageModel::rebuild() {
    const MyDayDocument& d = *document();
    const QDateTime now = this->now();
    const QDate today = now.toLocalTime().date();
    // The consent flag is copied like the other values. The rest is computed whatever it says, so
    // choosing between the consent card and the diary is left to the page.
    consent_ = d.consent.health;
    goalNote_ = formatWhole(d.goal) + uiText(texts::kcalGoal);
    eatenFigure_ = formatWhole(kcalEatenOn(d, today));
    nutrition_ = nutritionSummary(d, now);
    mealLines_.clear();
    const QString todayKey = dateKey(today);
    for (const MealEntry& m : d.meals)
        if (dateKey(m.at) == todayKey)
            mealLines_ << m.dish + QStringLiteral(" — ") + formatWhole(m.kcal) + uiText(texts::kcal);
    medLines_.clear();
    for (const Medicine& m : d.meds) {
        // A medicine gets one line per time of day, so one taken at two times fills two lines and
        // each can be marked as taken separately.
        for (const QString& time : medicineTimes(m, d.mealTimes)) {
            QString line = time + QStringLiteral("  ") + m.name;
            if (!m.dose.isEmpty()) line += QStringLiteral(", ") + m.dose;
            const QString rule = medicineRuleWord(m.rule);
            if (!rule.isEmpty()) line += QStringLiteral(" · ") + rule;
            // A taken dose is recorded under day, medicine id and time joined by "|". This key
            // must be built just as it is where doses are marked, or the suffix never appears.
            if (d.taken.contains(todayKey + QLatin1Char('|') + m.id + QLatin1Char('|') + time))
                line += uiText(texts::takenSuffix);
            medLines_ << line;
        }
    }
    // Takes the last element of the list, so the figure depends on the order in which weights are
    // stored.
    weightFigure_ = d.weights.isEmpty() ? QString() : formatOneDecimal(d.weights.last().kg) + uiText(texts::kg);
}

// The order inside the label lists is the order in which the add methods index their fields, for
// example dish at 0 and kcal at 1. Change both together.
QVariantMap HealthPageModel::texts() const {
    const auto pair = [](const TextPair& t) { return uiText(t); };
    return {
        {QStringLiteral("title"), pair(texts::health)},
        {QStringLiteral("back"), pair(texts::myDay)},
        {QStringLiteral("diary"), pair(texts::healthDiary)},
        {QStringLiteral("consentBody"), pair(texts::consentBody)},
        {QStringLiteral("agree"), pair(texts::agree)},
        {QStringLiteral("food"), pair(texts::foodToday)},
        {QStringLiteral("logFood"), pair(texts::logFood)},
        {QStringLiteral("dishHint"), pair(texts::dishHint)},
        {QStringLiteral("meds"), pair(texts::medications)},
        {QStringLiteral("add"), pair(texts::add)},
        {QStringLiteral("noMeds"), pair(texts::noMedications)},
        {QStringLiteral("medsHint"), pair(texts::medsHint)},
        {QStringLiteral("weight"), pair(texts::weight)},
        {QStringLiteral("logWeight"), pair(texts::logWeight)},
        {QStringLiteral("noEntries"), pair(texts::noEntries)},
        {QStringLiteral("revoke"), pair(texts::revoke)},
        {QStringLiteral("revokeQuestion"), pair(texts::revokeQuestion)},
        {QStringLiteral("revokeKeep"), pair(texts::revokeKeep)},
        {QStringLiteral("revokeYes"), pair(texts::revokeYes)},
        {QStringLiteral("mealDialog"), pair(texts::mealDialog)},
        {QStringLiteral("mealLabels"), QStringList{pair(texts::dish), pair(texts::kcalLabel)}},
        {QStringLiteral("medDialog"), pair(texts::medDialog)},
        {QStringLiteral("medLabels"), QStringList{pair(texts::medName), pair(texts::medDose), pair(texts::medTime)}},
        {QStringLiteral("weightDialog"), pair(texts::weight)},
        {QStringLiteral("weightLabels"), QStringList{pair(texts::kilograms)}}};
}

void HealthPageModel::agree() {
    // Nothing here was typed, so there is no dialog to keep open. A failure reaches the user as a
    // notice.
    changeMyDay([](MyDayDocument& d, const QDateTime&) { agreeToHealthDiary(d); });
}

void HealthPageModel::deleteDiary() {
    changeMyDay([](MyDayDocument& d, const QDateTime&) { deleteHealthDiary(d); });
}

QString HealthPageModel::addMeal(const QStringList& fields) {
    // The size test guards the indexing below. An empty result tells the dialog that there is
    // nothing to correct.
    if (fields.size() < 2 || nothingTyped(fields)) return {};
    if (fields[0].isEmpty()) return uiText(texts::missingDish);
    const std::optional<double> kcal = decimalWithComma(fields[1]);
    if (!kcal) return uiText(texts::unreadableKcal);
    MealEntry meal;
    meal.dish = fields[0];
    meal.kcal = *kcal;
    // The change runs twice, first on a trial copy and then through the store, and stamps the meal
    // with the time it is given on each run. Writing to the captured meal is why the lambda is
    // mutable.
    return changeMyDayChecked([meal](MyDayDocument& d, const QDateTime& now) mutable {
        meal.at = now;
        // The namespace is needed because the bare name would find this class's own addMeal()
        // first.
        organiser::addMeal(d, meal);
    });
}

QString HealthPageModel::addMedicine(const QStringList& fields) {
    if (fields.size() < 3 || nothingTyped(fields)) return {};
    if (fields[0].isEmpty()) return uiText(texts::missingName);
    if (!isClockTime(fields[2])) return uiText(texts::unreadableTime);
    const QStringList f = fields;
    return changeMyDayChecked([f](MyDayDocument& d, const QDateTime& now) {
        // Consent is tested on the document being changed, not on the page's consent_ copy, and
        // before anything is added to it.
        requireHealthConsent(d);
        Medicine m;
        // The id is made inside the change, from the document the medicine is about to join, so
        // the trial run's id is not carried over.
        m.id = newMedicineId(d, now);
        m.name = f[0];
        m.dose = f[1];
        m.times = {f[2]};
        organiser::addMedicine(d, m);
    });
}

// An empty list counts as nothing typed, so fields[0] exists once this check has passed.
QString HealthPageModel::addWeight(const QStringList& fields) {
    if (nothingTyped(fields)) return {};
    const std::optional<double> kg = decimalWithComma(fields[0]);
    if (!kg) return uiText(texts::unreadableWeight);
    const double value = *kg;
    return changeMyDayChecked([value](MyDayDocument& d, const QDateTime& now) { organiser::addWeight(d, value, now); });
}

}  // namespace orvel::organiser
