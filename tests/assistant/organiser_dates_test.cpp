/*
 * Checks the organiser's rules for dates and typed text: dose times, payment and deadline dates,
 * task order, day alerts, habit streaks, and the category or kind read from a title. Rules that
 * depend on the present take it as an argument, so the cases pass a fixed moment and do not read
 * the clock. The closing test joins document changes, alerts and streaks in a zone with clock
 * changes, since days there must be counted by the calendar and not in blocks of 24 hours.
 */
#include <gtest/gtest.h>

#include "BerlinTime.h"
#include "assistant/organiser/DayPlan.h"
#include "assistant/organiser/Habits.h"
#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayDates.h"
#include "assistant/organiser/TasksRules.h"
#include "support/QtPrinters.h"

namespace orvel::organiser {
namespace {

QDateTime at(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// Leaves the dose text and the fixed times empty, so the expected times can come just from the
// rule, the offset and the meals. The "fixed" case fills in its times afterwards.
Medicine medicine(const char* rule, int off, QStringList meals) {
    return {QStringLiteral("m1"), QStringLiteral("A"), {}, QLatin1String(rule), off, std::move(meals), {}};
}

TEST(OrganiserDates, DateKeyPadsMonthAndDay) {
    EXPECT_EQ(dateKey(QDate(2025, 3, 7)), QStringLiteral("2025-03-07"));
    // The year is written in full: padding applies to the month and day and must not cut a
    // five-digit year.
    EXPECT_EQ(dateKey(QDate(12345, 11, 30)), QStringLiteral("12345-11-30"));
}

TEST(OrganiserDates, DoseTimesFollowTheMeals) {
    MealTimes early = defaultMealTimes();
    // The first entry is breakfast. At 00:10, a dose 30 minutes earlier falls before midnight and
    // must wrap to 23:40.
    early[0].second = QStringLiteral("00:10");
    struct Case {
        Medicine med;
        MealTimes meals;
        QStringList expected;
    };
    Medicine fixed = medicine("fixed", 30, {});
    fixed.times = {QStringLiteral("21:00"), QStringLiteral("09:00")};
    // With breakfast at 08:00, lunch at 13:00 and dinner at 19:00, an empty meal list counts as
    // breakfast, "with_meal" ignores the offset, and results are sorted by time. An unknown meal
    // or an empty meal table gives no times. The offset of 3000 minutes wraps round the day: 480 +
    // 3000 = 3480, less two days of 1440 is 600, or 10:00.
    const Case cases[] = {
        {medicine("before_meal", 30, {QStringLiteral("breakfast")}), defaultMealTimes(), {QStringLiteral("07:30")}},
        {medicine("with_meal", 30, {QStringLiteral("dinner"), QStringLiteral("lunch")}),
         defaultMealTimes(),
         {QStringLiteral("13:00"), QStringLiteral("19:00")}},
        {medicine("after_meal", 30, {}), defaultMealTimes(), {QStringLiteral("08:30")}},
        {medicine("before_meal", 30, {}), early, {QStringLiteral("23:40")}},
        {medicine("after_meal", 30, {QStringLiteral("brunch")}), defaultMealTimes(), {}},
        {medicine("before_meal", 30, {}), {}, {}},
        {medicine("after_meal", 3000, {}), defaultMealTimes(), {QStringLiteral("10:00")}},
        {fixed, defaultMealTimes(), {QStringLiteral("09:00"), QStringLiteral("21:00")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.med.rule.toStdString());
        EXPECT_EQ(medicineTimes(c.med, c.meals), c.expected);
    }
}

TEST(OrganiserDates, PaymentsFallOnTheLastDayOfShortMonths) {
    struct Case {
        int day;
        QDateTime now;
        QDate expected;
    };
    // A day the month lacks becomes its last day, so 31 gives 28 February in 2026 and 29 in 2028.
    // A payment due today still counts as today up to 23:59; one day later it moves to the next
    // month, and from December into the next year.
    const Case cases[] = {
        {31, at(2026, 4, 10), QDate(2026, 4, 30)}, {31, at(2026, 2, 1), QDate(2026, 2, 28)},
        {31, at(2028, 2, 1), QDate(2028, 2, 29)},  {31, at(2026, 1, 31, 23, 59), QDate(2026, 1, 31)},
        {14, at(2026, 4, 15), QDate(2026, 5, 14)}, {14, at(2026, 4, 14, 0, 0), QDate(2026, 4, 14)},
        {1, at(2026, 12, 2), QDate(2027, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(nextPaymentDate({QStringLiteral("p"), QStringLiteral("x"), c.day, 0}, c.now), c.expected);
    }
}

TEST(OrganiserDates, BirthdaysMoveToTheirNextAnniversary) {
    // The stored date is the date of birth; its year does not matter for the next anniversary. The
    // comparison is by day, so 23:59 on the birthday itself still gives today.
    const DeadlineItem birthday{QStringLiteral("d"), QStringLiteral("ДР"), at(1990, 3, 10, 0, 0),
                                QStringLiteral("birthday"), 7};
    EXPECT_EQ(nextDeadlineDate(birthday, at(2026, 3, 10, 23, 59)), QDate(2026, 3, 10));
    EXPECT_EQ(nextDeadlineDate(birthday, at(2026, 3, 11, 0, 1)), QDate(2027, 3, 10));
    const DeadlineItem leap{QStringLiteral("d"), QStringLiteral("ДР"), at(2024, 2, 29, 0, 0),
                            QStringLiteral("birthday"), 7};
    // In a year without 29 February the birthday moves forward to 1 March, unlike payments, which
    // move back to the last day of the month.
    EXPECT_EQ(nextDeadlineDate(leap, at(2026, 1, 5)), QDate(2026, 3, 1));
    EXPECT_EQ(nextDeadlineDate(leap, at(2028, 1, 5)), QDate(2028, 2, 29));
    DeadlineItem passport = birthday;
    passport.kind = QStringLiteral("passport");
    EXPECT_EQ(nextDeadlineDate(passport, at(2026, 3, 11)), QDate(1990, 3, 10)) << "only birthdays recur";
}

TEST(OrganiserDates, OpenTasksSortByDueWithUndatedLast) {
    MyDayDocument doc;
    // Task "c" has the earliest due date but is done, so it must drop out; "a" has no date and
    // goes behind both dated tasks although it was stored first.
    doc.todos = {
        {QStringLiteral("a"), QStringLiteral("A"), std::nullopt, QStringLiteral("дела"), false},
        {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("2026-05-01"), QStringLiteral("дела"), false},
        {QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("2026-04-01"), QStringLiteral("дела"), true},
        {QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("2026-04-02"), QStringLiteral("дела"), false}};
    QStringList order;
    for (const TodoItem& t : openTodos(doc)) order << t.id;
    EXPECT_EQ(order, (QStringList{QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(OrganiserDates, ExpenseCategoriesComeFromTheFirstMatchingPattern) {
    // The order of the patterns decides when a text fits several: "такси до аптеки" names a taxi
    // and a pharmacy and must count as transport. Case does not matter, and a text that fits
    // nothing, even an empty one, falls to "Другое".
    const std::pair<const char*, const char*> cases[] = {
        {"обед в кафе", "Кафе и доставка"},
        {"молоко и хлеб", "Продукты"},
        {"Пятёрочка", "Продукты"},
        {"такси до аптеки", "Транспорт"},
        {"газета", "Дом и ЖКХ"},
        {"подарок", "Другое"},
        {"", "Другое"},
        {"КРУЖОК", "Дети"},
        {"Интернет", "Связь и подписки"},
        {"анализы", "Здоровье"},
    };
    for (const auto& [text, category] : cases)
        EXPECT_EQ(expenseCategoryOf(QString::fromUtf8(text)), QString::fromUtf8(category)) << text;
}

TEST(OrganiserDates, DayMonthTextsReadOnlyRealDates) {
    const QDateTime now = at(2026, 4, 21);
    // Without a year the year of now is used, and a year below 100 counts from 2000, so "0025"
    // reads as 2025. Days that do not exist are refused, not rolled over into the next month. The
    // last case is 7.3 in Arabic-Indic digits, which must not pass as a number.
    const std::pair<const char*, std::optional<QDate>> cases[] = {
        {"7.3", QDate(2026, 3, 7)},
        {"07.03.25", QDate(2025, 3, 7)},
        {"07.03.0025", QDate(2025, 3, 7)},
        {" 15.05.2026 ", QDate(2026, 5, 15)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"31.04", std::nullopt},
        {"30.02", std::nullopt},
        {"0.05", std::nullopt},
        {"15.13", std::nullopt},
        {"15.00", std::nullopt},
        {"32.01", std::nullopt},
        {"7/3", std::nullopt},
        {"7.3.2", std::nullopt},
        {"٧.٣", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseDayMonth(QString::fromUtf8(text), now), expected) << text;
}

TEST(OrganiserDates, DeadlineKindsComeFromTheTitle) {
    // The longer word and its short form differ: "Загранпаспорт" is a passport, while "загран"
    // alone is its own kind. This matters because the kind sets how early the warning begins, 60
    // days against 120.
    const std::pair<const char*, const char*> cases[] = {
        {"ОСАГО до 15.05", "osago"},
        {"Загранпаспорт", "passport"},
        {"загран", "zagran"},
        {"ДР мамы", "birthday"},
        {"др", "birthday"},
        {"День рождения Лены", "birthday"},
        {"Прививка от клеща", "vaccine"},
        {"Техосмотр", "techinspect"},
        {"Кружок", "other"},
    };
    for (const auto& [title, kind] : cases)
        EXPECT_EQ(deadlineKindOf(QString::fromUtf8(title)), QLatin1String(kind)) << title;
    EXPECT_EQ(warnDaysOf(QStringLiteral("zagran")), 120);
    EXPECT_EQ(warnDaysOf(QStringLiteral("passport")), 60);
    EXPECT_EQ(warnDaysOf(QStringLiteral("other")), 14);
}

// Days are counted by the calendar: a 23-hour day at the spring change neither shortens an offset
// nor drops a day from a streak.
TEST(OrganiserDates, DaylightSavingChangesDoNotShiftDays) {
    // Has to exist before the first QDateTime below, because those are built in local time and
    // would otherwise follow the zone of the machine.
    test::BerlinTime berlin;
    const QDateTime beforeChange(QDate(2026, 3, 28), QTime(10, 0));
    MyDayDocument doc;
    addPayment(doc, QStringLiteral("Интернет"), 31, 0, beforeChange);
    addDeadline(doc, QStringLiteral("Прививка"), QDate(2026, 4, 4), QStringLiteral("vaccine"), beforeChange);
    EXPECT_EQ(nextPaymentDate(doc.payments[0], beforeChange), QDate(2026, 3, 31));
    // From midnight on the 28th to midnight on the 31st is 71 hours, so dividing hours by 24 would
    // give 2 days instead of 3. The payment's amount is 0 and so adds nothing to its line.
    EXPECT_EQ(dayAlerts(doc, beforeChange, AppStrings::russian()),
              (QStringList{QStringLiteral("Интернет — через 3 дн."), QStringLiteral("Прививка — через 7 дн.")}));

    // The goal reached on the 29th (the 23-hour day) only; seen just after midnight on the 30th.
    const QDateTime afterChange(QDate(2026, 3, 30), QTime(0, 30));
    logHabit(doc, QStringLiteral("сон"), 8, QDateTime(QDate(2026, 3, 29), QTime(3, 30)));
    EXPECT_EQ(habitTotalOn(doc, QStringLiteral("сон"), QDate(2026, 3, 29)), 8);
    // Going back 24 hours from 00:30 on the 30th lands at 23:30 on the 28th and skips the 29th.
    // Nothing is logged on the 30th yet, so the run is counted from the day before.
    EXPECT_EQ(habitStreak(doc, QStringLiteral("сон"), afterChange), 1);
    logHabit(doc, QStringLiteral("сон"), 8, QDateTime(QDate(2026, 3, 28), QTime(23, 0)));
    EXPECT_EQ(habitStreak(doc, QStringLiteral("сон"), afterChange), 2);

    // The autumn change: a 25-hour day between two goal days.
    MyDayDocument autumn;
    for (int d : {24, 25, 26}) logHabit(autumn, QStringLiteral("сон"), 8, QDateTime(QDate(2026, 10, d), QTime(23, 30)));
    // Here the error would go the other way: 24 hours before 23:45 on the 25th is 00:45 on the
    // same day, so a step in hours would count the 25th twice.
    EXPECT_EQ(habitStreak(autumn, QStringLiteral("сон"), QDateTime(QDate(2026, 10, 26), QTime(23, 45))), 3);
    // Stored times in the repeated hour are read back as written.
    const QDateTime repeated(QDate(2026, 10, 25), QTime(2, 30));
    EXPECT_EQ(dateKey(repeated), QStringLiteral("2026-10-25"));
}

}  // namespace
}  // namespace orvel::organiser
