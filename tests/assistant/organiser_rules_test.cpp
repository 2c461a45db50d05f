/*
 * Checks what the organiser works out from its document for a given moment: note search, number
 * formats, the day's timeline, alerts and summary, nutrition, habit streaks and monthly spending.
 * Each test fills a document, partly through the change functions and partly by appending records
 * directly when it needs a chosen id or must get round the consent check. The results are then
 * read through functions that take the moment, and the string table where they produce text, so
 * neither the clock nor the current language plays a part. Consent counts on reading too: doses
 * stay out of the timeline and summary without it.
 */
#include <gtest/gtest.h>

#include "assistant/organiser/DayPlan.h"
#include "assistant/organiser/Habits.h"
#include "assistant/organiser/HealthDiary.h"
#include "assistant/organiser/MoneyBook.h"
#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayFormat.h"
#include "assistant/organiser/NoteSearch.h"
#include "support/QtPrinters.h"

namespace orvel::organiser {
namespace {

const AppStrings& ru = AppStrings::russian();
const AppStrings& en = AppStrings::english();

QDateTime localAt(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

QStringList noteTexts(const QList<NoteEntry>& notes) {
    QStringList out;
    for (const NoteEntry& n : notes) out << n.text;
    return out;
}

TEST(OrganiserNotes, SearchMatchesStemsAtWordStarts) {
    MyDayDocument doc;
    for (const char* text : {"Код домофона 45К", "Пицца: код скидки PIZZA", "Пиццерия у дома", "Ёлка на даче"})
        addNote(doc, QString::fromUtf8(text), localAt(2026, 4, 1));
    const auto found = [&](const char* query) { return noteTexts(noteSearch(doc, QString::fromUtf8(query))); };
    // The common words of the question are dropped, and "домофон" is shortened to "домоф", which
    // begins "домофона" in the note.
    EXPECT_EQ(found("что я записывал про домофон"), QStringList{QStringLiteral("Код домофона 45К")});
    // Every remaining word must match. "Пиццерия у дома" also begins with the stem "пицц" but has
    // no "код", and the entry phone note has "код" but no pizza.
    EXPECT_EQ(found("код пицца"), QStringList{QStringLiteral("Пицца: код скидки PIZZA")});
    EXPECT_EQ(found("ЁЛКА"), QStringList{QStringLiteral("Ёлка на даче")});
    EXPECT_EQ(found("мои заметки").size(), 4) << "stop words only list every note";
    EXPECT_EQ(found("").size(), 4);
    EXPECT_EQ(found("45к"), QStringList{QStringLiteral("Код домофона 45К")});
    EXPECT_TRUE(found("одом").isEmpty()) << "a stem must begin a word";
    EXPECT_EQ(found("код").first(), QStringLiteral("Пицца: код скидки PIZZA")) << "newest first";
    EXPECT_TRUE(noteSearch(MyDayDocument{}, QStringLiteral("что")).isEmpty());
}

TEST(OrganiserNotes, WordsAndStems) {
    EXPECT_EQ(searchWords(QStringLiteral("Код—домофона, 45К!")),
              (QStringList{QStringLiteral("код"), QStringLiteral("домофона"), QStringLiteral("45к")}));
    // A word loses its last two letters but keeps at least four, and shorter words stay whole: 9
    // letters become 7, 7 become 5, while 6 and 5 both become 4. This lets different case endings
    // meet in one stem.
    const std::pair<const char*, const char*> stems[] = {{"дом", "дом"},       {"домо", "домо"},
                                                         {"домоф", "домо"},    {"домофо", "домо"},
                                                         {"домофон", "домоф"}, {"домофонам", "домофон"}};
    for (const auto& [word, stem] : stems)
        EXPECT_EQ(stemWord(QString::fromUtf8(word)), QString::fromUtf8(stem)) << word;
}

TEST(OrganiserFormat, WholeNumbersAndRoubles) {
    // Halves round away from zero, so 1234.5 gives 1235 and, further down, -2000.5 gives -2001.
    // Groups of three are split by a space in Russian and a comma in English.
    EXPECT_EQ(formatWhole(1234.5, ru), QStringLiteral("1 235"));
    EXPECT_EQ(formatWhole(1234.5, en), QStringLiteral("1,235"));
    EXPECT_EQ(formatWhole(999, ru), QStringLiteral("999"));
    EXPECT_EQ(formatWhole(1234567, ru), QStringLiteral("1 234 567"));
    EXPECT_EQ(formatWhole(-2000.5, ru), QStringLiteral("-2 001"));
    EXPECT_EQ(formatRubles(600, ru), QStringLiteral("600 ₽"));
    // Kopecks appear just when there are some, and then with two digits: 600 stays bare while
    // 600.5 becomes 600,50.
    EXPECT_EQ(formatRubles(600.5, ru), QStringLiteral("600,50 ₽"));
    EXPECT_EQ(formatRubles(15000, ru), QStringLiteral("15 000 ₽"));
    EXPECT_EQ(formatRubles(600, en), QStringLiteral("₽600"));
    EXPECT_EQ(readDecimal(QStringLiteral("1500.5")), 1500.5);
    // The decimal sign must be a point, so "1,5" is refused, and so are exponents, "inf" and
    // trailing letters that a general number parser might let through.
    for (const char* bad : {"", "abc", "1e3", "inf", "1.5.5", "12a", "1,5"})
        EXPECT_FALSE(readDecimal(QLatin1String(bad))) << bad;
}

TEST(OrganiserDay, TimelineOrdersPlansFirstThenMealsThenDoses) {
    MyDayDocument doc;
    const QDateTime now = localAt(2026, 4, 21);  // a Tuesday
    addPlanItem(doc, QStringLiteral("Обед с Олей"), QStringLiteral("13:00"), QStringLiteral("Кафе"), now);
    // Three ways to tie an item to a day: this one has tomorrow's date and must not appear, the
    // next repeats on weekday 1, Monday, and the last on weekday 2, which is today.
    doc.plan.append({QStringLiteral("p-other"),
                     QStringLiteral("Не сегодня"),
                     QStringLiteral("10:00"),
                     {},
                     {},
                     QStringLiteral("2026-04-22")});
    doc.plan.append(
        {QStringLiteral("p-mon"), QStringLiteral("По понедельникам"), QStringLiteral("10:00"), {}, {1}, std::nullopt});
    doc.plan.append(
        {QStringLiteral("p-tue"), QStringLiteral("По вторникам"), QStringLiteral("11:00"), {}, {2}, std::nullopt});
    // Appended directly because addMedicine would throw before consent, and the first check needs
    // a stored medicine that the timeline still hides.
    doc.meds.append({QStringLiteral("m1"),
                     QStringLiteral("Витамин"),
                     QStringLiteral("1 таб."),
                     QStringLiteral("with_meal"),
                     30,
                     {QStringLiteral("lunch")},
                     {}});
    // Builds the timeline anew at each call. Meals have no ref, which is why their expected rows
    // end in a space.
    const auto rows = [&] {
        QStringList out;
        for (const TimelineEntry& e : dayTimeline(doc, now.date(), ru))
            out << e.time + QLatin1Char(' ') + e.kind + QLatin1Char(' ') + e.ref;
        return out;
    };
    // This id is generated from the moment, so it is read back for the expected row instead of
    // being written out.
    const QString plan1 = doc.plan[0].id;
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("08:00 meal "), QStringLiteral("11:00 plan p-tue"),
                                   QStringLiteral("13:00 plan ") + plan1, QStringLiteral("13:00 meal "),
                                   QStringLiteral("19:00 meal ")}))
        << "without consent no dose rows";
    agreeToHealthDiary(doc);
    const QList<TimelineEntry> timeline = dayTimeline(doc, now.date(), ru);
    ASSERT_EQ(timeline.size(), 6);
    // At 13:00 three rows share one time: the plan is at index 2, the meal at 3 and the dose at 4.
    // Dinner follows at 5.
    EXPECT_EQ(timeline[3].text, QStringLiteral("Обед"));
    EXPECT_EQ(timeline[4].kind, QStringLiteral("med"));
    EXPECT_EQ(timeline[4].text, QStringLiteral("Витамин, 1 таб."));
    EXPECT_FALSE(timeline[4].taken);
    markDoseTaken(doc, QStringLiteral("m1"), QStringLiteral("13:00"), now.date());
    EXPECT_TRUE(dayTimeline(doc, now.date(), ru)[4].taken);
    // The mark belongs to one date, so the same dose asked for a day later is open again.
    EXPECT_FALSE(dayTimeline(doc, now.date().addDays(1), ru)[4].taken) << "the next day the dose is due again";
}

TEST(OrganiserDay, AlertsSortByDayWithTheirWhenWords) {
    MyDayDocument doc;
    // The evening hour matters: days are counted by date, so the payment on the 14th is 3 days
    // away although less than 72 hours remain.
    const QDateTime now = localAt(2026, 4, 11, 18, 0);
    addPayment(doc, QStringLiteral("Интернет"), 14, 600, now);
    addPayment(doc, QStringLiteral("Телефон"), 12, 0, now);
    addPayment(doc, QStringLiteral("Кружок"), 20, 0, now);
    addDeadline(doc, QStringLiteral("Паспорт"), QDate(2026, 6, 10), QStringLiteral("passport"), now);
    addDeadline(doc, QStringLiteral("Техосмотр"), QDate(2026, 4, 1), QStringLiteral("techinspect"), now);
    // Yesterday's birthday is not overdue; its next date is a year away and outside the warning
    // period. The inspection and the task of the 10th, which do not recur, are reported as
    // overdue.
    addDeadline(doc, QStringLiteral("ДР мамы"), QDate(1960, 4, 10), QStringLiteral("birthday"), now);
    addTask(doc, QStringLiteral("Реферат"), QDate(2026, 4, 10), now);
    addTask(doc, QStringLiteral("Справка"), QDate(2026, 4, 11), now);
    addTask(doc, QStringLiteral("Потом"), QDate(2026, 4, 12), now);
    addTask(doc, QStringLiteral("Когда-нибудь"), std::nullopt, now);
    // The passport is exactly 60 days off, 19 in April, 31 in May and 10 in June, which is the
    // first day of its warning. Left out are the payment 9 days away, the birthday, the task due
    // tomorrow and the task without a date.
    EXPECT_EQ(dayAlerts(doc, now, ru),
              (QStringList{QStringLiteral("Техосмотр — просрочено"), QStringLiteral("Реферат — просрочено"),
                           QStringLiteral("Справка — сегодня"), QStringLiteral("Телефон — завтра"),
                           QStringLiteral("Интернет — через 3 дн., 600 ₽"),
                           QStringLiteral("Паспорт — через 60 дн.")}));
    EXPECT_EQ(dayAlerts(doc, now, en).at(4), QStringLiteral("Интернет — in 3 d, 600 ₽"));
    // One day earlier the same payment is 4 days away and must not be listed, so payments are
    // announced from 3 days before.
    EXPECT_FALSE(dayAlerts(doc, localAt(2026, 4, 10), ru)
                     .contains(QStringLiteral("Интернет — через 4 дн., 600 ₽")));
}

TEST(OrganiserDay, SummaryNamesTheFirstPlanDosesAndFirstAlert) {
    MyDayDocument doc;
    const QDateTime now = localAt(2026, 4, 21, 8, 0);
    EXPECT_EQ(daySummaryText(doc, now, ru), QStringLiteral("Сегодня дел нет."));
    EXPECT_EQ(daySummaryText(doc, now, en), QStringLiteral("Nothing planned today."));
    addTask(doc, QStringLiteral("Справка"), now.date(), now);
    // With no plan but something to settle, the sentence about the plan changes as well, so it
    // does not claim an empty day.
    EXPECT_EQ(daySummaryText(doc, now, ru), QStringLiteral("Сегодня дел в распорядке нет. Решить: Справка — сегодня."));
    addPlanItem(doc, QStringLiteral("Вокал"), QStringLiteral("16:20"), QStringLiteral("студия"), now);
    doc.meds.append(
        {QStringLiteral("m1"), QStringLiteral("A"), {}, QStringLiteral("fixed"), 30, {}, {QStringLiteral("09:00")}});
    EXPECT_EQ(daySummaryText(doc, now, ru),
              QStringLiteral("Сегодня 1 дело. Первое — Вокал в 16:20, студия. Решить: Справка — сегодня."))
        << "doses are not counted without consent";
    agreeToHealthDiary(doc);
    // Added last but earliest in the day: the summary must pick the first item by time, not by
    // order of entry. It has no place, so no comma and place follow the time.
    addPlanItem(doc, QStringLiteral("Бег"), QStringLiteral("07:00"), {}, now);
    addPlanItem(doc, QStringLiteral("Сон"), QStringLiteral("23:00"), {}, now);
    EXPECT_EQ(daySummaryText(doc, now, ru),
              QStringLiteral("Сегодня 3 дела. Первое — Бег в 07:00. Лекарств: 1. Решить: Справка — сегодня."));
    EXPECT_TRUE(daySummaryText(doc, now, en).startsWith(QStringLiteral("Today: 3 tasks. First up — Бег at 07:00.")));
}

TEST(OrganiserHealth, NutritionSummaryLooksAtTheNextMeal) {
    MyDayDocument doc;
    agreeToHealthDiary(doc);
    // The goal is the default 2000, so 1500 today leaves 500. Yesterday's 900 must not count, or
    // the total would already be over the goal.
    addMeal(doc, {QStringLiteral("Завтрак"), 1500, 0, 0, 0, 0, localAt(2026, 4, 21, 9, 0)});
    addMeal(doc, {QStringLiteral("Вчера"), 900, 0, 0, 0, 0, localAt(2026, 4, 20, 20, 0)});
    EXPECT_EQ(nutritionSummary(doc, localAt(2026, 4, 21, 12, 0), ru),
              QStringLiteral("Съели 1 500 из 2 000. На обед до 13:00 — около 500 ккал."));
    // At 13:00 sharp lunch no longer lies ahead and the hint moves on to dinner; after 19:00 no
    // meal is left and just the remainder is named.
    EXPECT_EQ(nutritionSummary(doc, localAt(2026, 4, 21, 13, 0), ru),
              QStringLiteral("Съели 1 500 из 2 000. На ужин до 19:00 — около 500 ккал."));
    EXPECT_EQ(nutritionSummary(doc, localAt(2026, 4, 21, 20, 0), ru),
              QStringLiteral("Съели 1 500 из 2 000. Осталось 500 ккал."));
    EXPECT_EQ(nutritionSummary(doc, localAt(2026, 4, 21, 12, 0), en),
              QStringLiteral("Eaten 1,500 of 2,000. About 500 kcal left for lunch by 13:00."));
    addMeal(doc, {QStringLiteral("Торт"), 800, 0, 0, 0, 0, localAt(2026, 4, 21, 10, 0)});
    // Now 1500 + 800 = 2300, which is 300 over, and this wording replaces the hint about the next
    // meal.
    EXPECT_EQ(nutritionSummary(doc, localAt(2026, 4, 21, 12, 0), ru),
              QStringLiteral("Съели 2 300 — на 300 больше нормы 2 000."));
    EXPECT_EQ(kcalEatenOn(doc, QDate(2026, 4, 20)), 900);
}

TEST(OrganiserHabits, GoalsAndStreaks) {
    const QDateTime now = localAt(2026, 4, 21, 21, 0);
    const QString water = QStringLiteral("вода");
    MyDayDocument doc;
    EXPECT_EQ(habitStreak(doc, water, now), 0);
    // Eight entries of 250 reach the goal of 2000 together, so a day is judged by its total and
    // not by single entries.
    for (int i = 0; i < 8; ++i) logHabit(doc, water, 250, now);
    EXPECT_EQ(habitTotalOn(doc, water, now.date()), 2000);
    EXPECT_EQ(habitStreak(doc, water, now), 1);
    logHabit(doc, water, 2000, now.addDays(-1));
    logHabit(doc, water, 2000, now.addDays(-2));
    EXPECT_EQ(habitStreak(doc, water, now), 3);

    MyDayDocument unfinished;
    logHabit(unfinished, water, 2000, now.addDays(-1));
    logHabit(unfinished, water, 2000, now.addDays(-2));
    // Today stands at 500 of 2000. It does not add to the run, but the two full days before it
    // still count.
    logHabit(unfinished, water, 500, now);
    EXPECT_EQ(habitStreak(unfinished, water, now), 2) << "an unfinished today does not break the run";

    MyDayDocument broken;
    logHabit(broken, water, 2000, now.addDays(-2));
    // One unit short is a missed day. Today has no entry, so counting starts at yesterday and
    // stops at once, and the full day before it is not reached.
    logHabit(broken, water, 1999, now.addDays(-1));
    EXPECT_EQ(habitStreak(broken, water, now), 0);

    MyDayDocument midnight;
    // One minute past midnight belongs to the new day, also for sleep: an entry is counted on the
    // date it was logged.
    logHabit(midnight, QStringLiteral("сон"), 8, QDateTime(QDate(2026, 4, 21), QTime(0, 1)));
    EXPECT_EQ(habitTotalOn(midnight, QStringLiteral("сон"), QDate(2026, 4, 21)), 8);
    EXPECT_EQ(habitTotalOn(midnight, QStringLiteral("сон"), QDate(2026, 4, 20)), 0);
    EXPECT_EQ(habitGoal(QStringLiteral("чтение")), 1);
}

TEST(OrganiserMoney, MonthTotalsAndBudget) {
    MyDayDocument doc;
    const QDateTime now = localAt(2026, 4, 21);
    addExpense(doc, QStringLiteral("обед в кафе"), 7000, now);
    // Twenty days back from the 21st is 1 April, the first day that still counts, while the taxi
    // one minute before midnight on 31 March does not. That leaves 7000 + 5000 = 12000.
    addExpense(doc, QStringLiteral("молоко и хлеб"), 5000, now.addDays(-20));
    addExpense(doc, QStringLiteral("такси"), 9000, localAt(2026, 3, 31, 23, 59));
    EXPECT_EQ(monthSpent(doc, now), 12000);
    EXPECT_EQ(monthSpendSummary(doc, now, ru), QStringLiteral("Потратили за месяц 12 000 ₽."));
    // Of 30000, 18000 is left for the 10 days from the 21st to the 30th, today included, so 1800 a
    // day. On the 30th itself just one day remains and the whole 18000 is for it.
    setBudget(doc, 30000);
    // clang-format off
    EXPECT_EQ(monthSpendSummary(doc, now, ru),
              QStringLiteral("Потратили за месяц 12 000 ₽. До конца месяца можно "
                             "около 1 800 ₽ в день."));
    // clang-format on
    EXPECT_EQ(
        monthSpendSummary(doc, now, en),
        QStringLiteral("Spent this month: ₽12,000. You can spend about ₽1,800 a day until the end of the month."));
    EXPECT_TRUE(monthSpendSummary(doc, localAt(2026, 4, 30), ru)
                    .endsWith(QStringLiteral("около 18 000 ₽ в день.")));
    // Below what is already spent: 12000 - 10000 = 2000 over, and no daily amount is offered any
    // more.
    setBudget(doc, 10000);
    EXPECT_EQ(
        monthSpendSummary(doc, now, ru),
        QStringLiteral("Потратили за месяц 12 000 ₽. Бюджет превышен на 2 000 ₽."));
    // The categories were worked out from the expense texts. Transport is missing because the taxi
    // belongs to March.
    const auto split = monthByCategory(doc, now);
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0], qMakePair(QStringLiteral("Кафе и доставка"), 7000.0));
    EXPECT_EQ(split[1], qMakePair(QStringLiteral("Продукты"), 5000.0));
    EXPECT_EQ(monthSpent(doc, localAt(2026, 5, 1, 0, 0)), 0) << "last month's expenses leave on the 1st";
}

}  // namespace
}  // namespace orvel::organiser
