/*
 * Adds up the expenses of the current local calendar month as one total, as a sentence set against
 * the budget, and as sums per category. The total and the category sums share one month test, so
 * they cover the same entries, and the sentence builds on the total.
 */
#include "assistant/organiser/MoneyBook.h"

#include <algorithm>

#include "assistant/organiser/MyDayFormat.h"

namespace orvel::organiser {

namespace {

// Both instants become local dates before comparing, since an expense near midnight can fall in
// another month in UTC. The year is compared too, or last year's March would count in this one.
// Entries dated later in the same month are included.
bool inMonthOf(const QDateTime& at, const QDateTime& now) {
    const QDate a = at.toLocalTime().date();
    const QDate n = now.toLocalTime().date();
    return a.year() == n.year() && a.month() == n.month();
}

}  // namespace

double monthSpent(const MyDayDocument& document, const QDateTime& now) {
    double sum = 0;
    for (const ExpenseEntry& e : document.expenses)
        if (inMonthOf(e.at, now)) sum += e.amount;
    return sum;
}

QString monthSpendSummary(const MyDayDocument& document, const QDateTime& now, const AppStrings& s) {
    const bool en = s.language() == TextLanguage::En;
    const double spent = monthSpent(document, now);
    QString text = en ? QStringLiteral("Spent this month: ₽%1.").arg(formatWhole(spent, s))
                      : QStringLiteral("Потратили за месяц %1 ₽.").arg(formatWhole(spent, s));
    // A budget of zero means none is set, and the sentence stops at the amount spent.
    if (document.budget > 0) {
        const double left = document.budget - spent;
        if (left >= 0) {
            const QDate today = now.toLocalTime().date();
            // Today counts as a day to spend on, so the divisor is at least 1. On the 10th of a
            // 30-day month it is 30 - 10 + 1 = 21, and 2100 left gives 100 a day.
            const int days = today.daysInMonth() - today.day() + 1;
            const QString perDay = formatWhole(left / days, s);
            text += en ? QStringLiteral(" You can spend about ₽%1 a day until the end of the month.").arg(perDay)
                       : QStringLiteral(" До конца месяца можно около %1 ₽ в день.")
                             .arg(perDay);
        } else {
            const QString over = formatWhole(-left, s);
            text += en ? QStringLiteral(" Over budget by ₽%1.").arg(over)
                       : QStringLiteral(" Бюджет превышен на %1 ₽.").arg(over);
        }
    }
    return text;
}

QList<QPair<QString, double>> monthByCategory(const MyDayDocument& document, const QDateTime& now) {
    QList<QPair<QString, double>> sums;
    for (const ExpenseEntry& e : document.expenses) {
        if (!inMonthOf(e.at, now)) continue;
        auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& p) { return p.first == e.category; });
        if (it == sums.end())
            sums.append({e.category, e.amount});
        else
            it->second += e.amount;
    }
    // Categories with equal sums stay in the order in which they first appeared among the
    // expenses.
    std::stable_sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sums;
}

}  // namespace orvel::organiser
