/*
 * Reduces typed phone text to one normalised form and groups that form for display, judging both
 * by length.
 */
#include "account/session/PhoneNumber.h"

namespace orvel::account {

std::optional<QString> normalizeRuPhone(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    // The first digit goes only when there are 11: 89161234567 becomes 9161234567, while ten
    // digits starting with 8 stay whole.
    if (digits.size() == 11 && (digits.front() == QLatin1Char('8') || digits.front() == QLatin1Char('7')))
        digits.remove(0, 1);
    if (digits.size() != 10) return std::nullopt;
    return QStringLiteral("+7") + digits;
}

QString formatRuPhone(const std::optional<QString>& number) {
    if (!number) return {};
    const QString& n = *number;
    if (n.size() != 12) return n;
    return n.left(2) + QLatin1Char(' ') + n.mid(2, 3) + QLatin1Char(' ') + n.mid(5, 3) + QLatin1Char('-') +
           n.mid(8, 2) + QLatin1Char('-') + n.mid(10, 2);
}

}  // namespace orvel::account
