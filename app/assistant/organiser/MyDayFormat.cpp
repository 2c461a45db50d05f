/*
 * Turns the organiser's numbers into text for the user and typed text back into numbers. Both
 * formatters follow the language of the given strings, while readDecimal takes a dot as the
 * separator in either language.
 */
#include "assistant/organiser/MyDayFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "core/text/Formatters.h"

namespace orvel::organiser {

QString formatWhole(double value, const AppStrings& strings) {
    const double n = std::round(value);  // halves away from zero
    if (strings.language() == TextLanguage::En) return QLocale(QLocale::English).toString(qint64(n));
    const QString digits = QString::number(qint64(std::fabs(n)));
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: for 1234567, before i = 1
        // and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QLatin1Char(' ');
        grouped += digits.at(i);
    }
    return (value < 0 ? QStringLiteral("-") : QString()) + grouped;
}

QString formatRubles(double amount, const AppStrings& strings) {
    const QLocale locale(strings.language() == TextLanguage::En ? QLocale::English : QLocale::Russian);
    // A remainder under half a kopeck counts as none: 1500.004 shows no fraction, 1500.5 shows two
    // digits.
    const bool whole = std::fabs(amount - std::round(amount)) < 0.005;
    return normalizeSpaces(
        locale.toCurrencyString(whole ? std::round(amount) : amount, QStringLiteral("₽"), whole ? 0 : 2));
}

std::optional<double> readDecimal(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace orvel::organiser
