/*
 * Derives dates, dose times, ordered lists and expense categories from the document without
 * changing it. Instants are turned into local dates before any comparison, and dateKey gives the
 * text form by which meals, habits and taken doses are matched to a day. clockMinutes is the
 * shared parser for clock texts, used here for dose times and elsewhere for plan items and
 * upcoming meals.
 */
#include "assistant/organiser/MyDayDates.h"

#include <QRegularExpression>
#include <algorithm>

namespace orvel::organiser {

namespace {

struct CategoryPattern {
    const char16_t* name;
    const char16_t* pattern;
};

// Order decides, because the first matching row wins: "ужин в магазине" meets "магазин" here
// before "ужин" in the next row. Patterns match parts of words and must be lower case with "е" for
// "ё", as the text is folded that way before matching.
constexpr CategoryPattern kCategories[] = {
    {u"Продукты", u"продукт|магазин|пятерочк|перекрест|магнит|вкусвил|лент|ашан|молок|хлеб|овощ"},
    {u"Кафе и доставка", u"кафе|ресторан|кофе|обед|ужин|доставк|самокат|пицц|шаурм|суши|роллы"},
    {u"Транспорт", u"такси|метро|автобус|бензин|заправк|парковк|каршеринг|электричк|проезд"},
    {u"Связь и подписки", u"связь|телефон|интернет|подписк|кинопоиск|музык|облак|тариф"},
    {u"Дом и ЖКХ", u"жкх|квартплат|коммунал|свет|газ|аренд|ремонт|ипотек"},
    {u"Здоровье", u"аптек|лекарств|врач|анализ|стоматолог|клиник"},
    {u"Дети", u"детск|сад|школ|кружок|игрушк|подгузник"},
};
constexpr const char16_t* kOtherCategory = u"Другое";

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The % operator keeps the sign of the dividend, so -30 % 1440 is -30; adding b and reducing again
// gives 1410.
qint64 floorMod(qint64 a, qint64 b) { return ((a % b) + b) % b; }

}  // namespace

QString dateKey(const QDate& day) {
    return QString::number(day.year()) + QLatin1Char('-') + two(day.month()) + QLatin1Char('-') + two(day.day());
}

QString dateKey(const QDateTime& at) { return dateKey(at.toLocalTime().date()); }

std::optional<int> clockMinutes(const QString& time) {
    // Hours need two digits and stop at 23, so "9:30" and "24:00" both give none.
    static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):([0-5]\\d)$"));
    const QRegularExpressionMatch m = pattern.match(time);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

QStringList medicineTimes(const Medicine& medicine, const MealTimes& mealTimes) {
    QStringList out;
    if (medicine.rule == QLatin1String("fixed")) {
        out = medicine.times;
    } else {
        // The offset stays 0 for with_meal, which puts the dose at the meal time itself.
        qint64 offset = 0;
        if (medicine.rule == QLatin1String("before_meal")) offset = -qint64(medicine.offsetMinutes);
        if (medicine.rule == QLatin1String("after_meal")) offset = medicine.offsetMinutes;
        // A meal-bound medicine that names no meals is taken with breakfast as its anchor.
        const QStringList keys = medicine.meals.isEmpty() ? QStringList{QStringLiteral("breakfast")} : medicine.meals;
        for (const QString& key : keys) {
            const std::optional<QString> meal = mealTimeOf(mealTimes, key);
            if (!meal) continue;
            // A stored meal time that is not "HH:MM" gives no dose.
            const std::optional<int> minutes = clockMinutes(*meal);
            if (!minutes) continue;
            // Wraps around midnight: 30 minutes before a 00:10 meal is 10 - 30 + 1440 = 1420, or
            // 23:40, and 30 minutes after 23:50 is 00:20. Only the clock time is kept, not the
            // change of day.
            const qint64 total = floorMod(*minutes + offset + 1440, 1440);
            out << two(int(total / 60)) + QLatin1Char(':') + two(int(total % 60));
        }
    }
    // Two-digit hours make text order equal time order. Duplicates stay, so two meals leading to
    // the same time give two doses.
    std::sort(out.begin(), out.end());
    return out;
}

QDate nextPaymentDate(const PaymentReminder& payment, const QDateTime& now) {
    const QDate today = now.toLocalTime().date();
    const QDate first(today.year(), today.month(), 1);
    // Months are counted from the 1st, so adding one cannot skip or shorten a month. For day 5 on
    // 10 March, 5 March has passed and 5 April is returned; day 31 in April becomes the 30th.
    for (int k = 0; k < 3; ++k) {
        const QDate month = first.addMonths(k);
        const QDate candidate(month.year(), month.month(), std::clamp(payment.day, 1, month.daysInMonth()));
        if (candidate >= today) return candidate;
    }
    return today;
}

QDate nextDeadlineDate(const DeadlineItem& deadline, const QDateTime& now) {
    const QDate date = deadline.date.toLocalTime().date();
    // Other kinds keep their stored date even when it has passed, which makes calendarDaysFrom
    // negative for them.
    if (deadline.kind != QLatin1String("birthday")) return date;
    const QDate today = now.toLocalTime().date();
    // A day the month lacks carries into the next month (29 February -> 1 March).
    const auto anniversary = [&](int year) { return QDate(year, date.month(), 1).addDays(date.day() - 1); };
    const QDate thisYear = anniversary(today.year());
    return thisYear < today ? anniversary(today.year() + 1) : thisYear;
}

QList<TodoItem> openTodos(const MyDayDocument& document) {
    QList<TodoItem> open;
    for (const TodoItem& t : document.todos)
        if (!t.done) open << t;
    // Due dates are zero-padded keys, so text order is date order for four-digit years. "9999"
    // stands in for a missing date to put it last, and equal dates keep their stored order.
    std::stable_sort(open.begin(), open.end(), [](const TodoItem& a, const TodoItem& b) {
        return a.due.value_or(QStringLiteral("9999")) < b.due.value_or(QStringLiteral("9999"));
    });
    return open;
}

QString expenseCategoryOf(const QString& text) {
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> out;
        // Compiled once, on the first call, in table order, so an index into this list also names
        // the row in kCategories.
        for (const CategoryPattern& c : kCategories) out << QRegularExpression(QString::fromUtf16(c.pattern));
        return out;
    }();
    // Lower-casing comes first so that a capital "Ё" is also replaced by "е".
    QString lowered = text.toLower();
    lowered.replace(QChar(u'ё'), QChar(u'е'));
    for (qsizetype i = 0; i < patterns.size(); ++i)
        if (patterns[i].match(lowered).hasMatch()) return QString::fromUtf16(kCategories[i].name);
    return QString::fromUtf16(kOtherCategory);
}

QStringList expenseCategories() {
    QStringList out;
    for (const CategoryPattern& c : kCategories) out << QString::fromUtf16(c.name);
    out << QString::fromUtf16(kOtherCategory);
    return out;
}

qint64 calendarDaysFrom(const QDateTime& now, const QDate& date) { return now.toLocalTime().date().daysTo(date); }

}  // namespace orvel::organiser
