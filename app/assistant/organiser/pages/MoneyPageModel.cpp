/*
 * Prepares the money page's lines and reads its three dialogs. rebuild() computes the month's
 * figures from the document and the current time, then lists categories and payments as finished
 * strings. The dialog methods strip spaces from amounts, parse them and return a sentence if a
 * field does not read. Parsed values are copied into a change for changeMyDayChecked(), where the
 * money rules themselves are applied.
 */
#include "assistant/organiser/pages/MoneyPageModel.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "assistant/organiser/MoneyBook.h"
#include "assistant/organiser/MyDayChanges.h"
#include "assistant/organiser/MyDayDates.h"
#include "assistant/organiser/MyDayFormat.h"
#include "assistant/organiser/pages/OrganiserTexts.h"
#include "core/text/Formatters.h"

namespace orvel::organiser {

namespace {

// Spaces of every kind go, so "15 000" pasted with no-break spaces reads too.
QString withoutSpaces(QString text) {
    // Three kinds are removed: the plain space, the no-break space and the narrow no-break space.
    // "15 000" becomes "15000".
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    return text;
}

// Takes an optional sign and digits only, so "5" and "+5" read as 5 while "5.5" and an empty text
// do not. The pattern sets no limit on length, so toInt's flag is what rejects a number too large
// for an int.
std::optional<int> readInteger(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[-+]?\\d+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

void MoneyPageModel::rebuild() {
    const MyDayDocument& d = *document();
    const QDateTime now = this->now();
    // The ruble sign stands before the figure in English and after it in Russian, so the note is
    // assembled per language instead of by adding a suffix. A budget of 0 leaves it empty.
    budgetNote_ = d.budget > 0 ? (AppStrings::current().language() == TextLanguage::En
                                      ? QStringLiteral("budget ₽") + formatWhole(d.budget)
                                      : QStringLiteral("бюджет ") + formatWhole(d.budget) + QStringLiteral(" ₽"))
                               : QString();
    // Rounded to whole rubles for display only: 1234.5 shows as 1235, and the stored expenses keep
    // their fractions.
    spentFigure_ = formatRubles(std::round(monthSpent(d, now)));
    summary_ = monthSpendSummary(d, now);
    categoryLines_.clear();
    // At most the first six categories are listed, in the order monthByCategory() returns them.
    // With fewer than six, mid() simply gives what there is.
    for (const auto& [category, sum] : monthByCategory(d, now).mid(0, 6))
        categoryLines_ << category + QStringLiteral(" — ") + formatRubles(std::round(sum));
    // The pointers refer to elements of the document's own list, which stays unchanged during
    // rebuild(). They must not be kept beyond it.
    QList<QPair<QDate, const PaymentReminder*>> dated;
    for (const PaymentReminder& p : d.payments) dated.append({nextPaymentDate(p, now), &p});
    // Sorted by the coming date and not by the day number, so 14 March precedes 5 April. The
    // stable sort keeps payments due on the same date in document order.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    paymentLines_.clear();
    for (const auto& [date, p] : dated) {
        // The formatter is given a QDateTime, so midnight is added to the plain date. The time has
        // no meaning here.
        QString line = p->title + QStringLiteral(" — ") + formatDayMonthLong(QDateTime(date, QTime(0, 0)));
        // An amount of 0 stands for one left empty in the dialog, and the line then ends with the
        // date.
        if (p->amount > 0) line += QStringLiteral(", ") + formatRubles(p->amount);
        paymentLines_ << line;
    }
}

QVariantMap MoneyPageModel::texts() const {
    return {{QStringLiteral("title"), uiText(texts::money)},
            {QStringLiteral("back"), uiText(texts::myDay)},
            {QStringLiteral("spending"), uiText(texts::monthlySpending)},
            {QStringLiteral("logExpense"), uiText(texts::logExpense)},
            {QStringLiteral("budget"), uiText(texts::budget)},
            {QStringLiteral("payments"), uiText(texts::payments)},
            {QStringLiteral("add"), uiText(texts::add)},
            {QStringLiteral("noPayments"), uiText(texts::noPayments)},
            {QStringLiteral("neverPays"), uiText(texts::neverPays)},
            {QStringLiteral("expenseDialog"), uiText(texts::expenseDialog)},
            {QStringLiteral("expenseLabels"), QStringList{uiText(texts::expenseWhat), uiText(texts::amount)}},
            {QStringLiteral("budgetDialog"), uiText(texts::budgetDialog)},
            {QStringLiteral("budgetLabels"), QStringList{uiText(texts::amount)}},
            {QStringLiteral("paymentDialog"), uiText(texts::paymentDialog)},
            {QStringLiteral("paymentLabels"),
             QStringList{uiText(texts::paymentWhat), uiText(texts::paymentDay), uiText(texts::paymentAmount)}}};
}

QString MoneyPageModel::addExpense(const QStringList& fields) {
    if (fields.size() < 2 || nothingTyped(fields)) return {};
    QString amountText = fields[1];
    // The comma becomes a dot before parsing, so "1 500,50" is read as "1500.50".
    amountText.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> amount = readDecimal(withoutSpaces(amountText));
    if (!amount) return uiText(texts::unreadableAmount);
    const QString text = fields[0];
    const double value = *amount;
    // The lambda owns its text and value because the store may apply the change after this method
    // has returned.
    return changeMyDayChecked(
        [text, value](MyDayDocument& d, const QDateTime& now) { organiser::addExpense(d, text, value, now); });
}

QString MoneyPageModel::setBudget(const QStringList& fields) {
    if (nothingTyped(fields)) return {};
    const std::optional<double> amount = readDecimal(withoutSpaces(fields[0]));
    if (!amount) return uiText(texts::unreadableAmount);
    const double value = *amount;
    return changeMyDayChecked([value](MyDayDocument& d, const QDateTime&) { organiser::setBudget(d, value); });
}

QString MoneyPageModel::addPayment(const QStringList& fields) {
    if (fields.size() < 3 || nothingTyped(fields)) return {};
    // Only the form is checked here: 45 reads as an integer and is passed on, so the range of days
    // is a matter for the change.
    const std::optional<int> day = readInteger(fields[1]);
    if (!day) return uiText(texts::unreadableDay);
    // The amount may be left empty, but what is typed there has to read as a number.
    const std::optional<double> amount =
        fields[2].isEmpty() ? std::optional<double>(0) : readDecimal(withoutSpaces(fields[2]));
    if (!amount) return uiText(texts::unreadableAmount);
    const QString title = fields[0];
    const int dayOfMonth = *day;
    const double sum = *amount;
    return changeMyDayChecked([title, dayOfMonth, sum](MyDayDocument& d, const QDateTime& now) {
        organiser::addPayment(d, title, dayOfMonth, sum, now);
    });
}

}  // namespace orvel::organiser
