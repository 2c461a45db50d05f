/*
 * Layout and input rules for forms as plain functions without shared state.
 */
#include "design/kit/forms/FormLayout.h"

#include <cmath>

namespace orvel::design {

// 840 is wide and 839.9 is not; NaN and infinity count as narrow.
bool isWideLayout(double mediaWidth) { return std::isfinite(mediaWidth) && mediaWidth >= kWideLayoutWidth; }

double bottomContentInset(bool insideContentInsetScope, double safeAreaBottom) {
    if (insideContentInsetScope) return 0.0;
    // A safe area of 34 gives 50; a negative or non-finite one counts as 0 and gives 16.
    return (std::isfinite(safeAreaBottom) && safeAreaBottom > 0 ? safeAreaBottom : 0.0) + 16.0;
}

// The match is exact and case-sensitive; any other name, including an empty one, falls back to
// Text.
KeyboardType keyboardTypeFromName(const QString& name) {
    if (name == QLatin1String("number")) return KeyboardType::Number;
    if (name == QLatin1String("phone")) return KeyboardType::Phone;
    if (name == QLatin1String("email")) return KeyboardType::Email;
    if (name == QLatin1String("url")) return KeyboardType::Url;
    if (name == QLatin1String("name")) return KeyboardType::Name;
    return KeyboardType::Text;
}

Qt::InputMethodHints formFieldInputHints(KeyboardType type) {
    // The base hint applies to every type; the switch only adds to it, and Text and Name add
    // nothing.
    Qt::InputMethodHints hints = Qt::ImhNoAutoUppercase;
    switch (type) {
        case KeyboardType::Text:
        case KeyboardType::Name:
            break;
        case KeyboardType::Number:
            hints |= Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText;
            break;
        case KeyboardType::Phone:
            hints |= Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText;
            break;
        case KeyboardType::Email:
            hints |= Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText;
            break;
        case KeyboardType::Url:
            hints |= Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText;
            break;
    }
    return hints;
}

QString formFieldPrefixText(const QString& prefix) {
    // Without this check an empty prefix would still indent the input by two spaces.
    return prefix.isEmpty() ? QString() : prefix + QStringLiteral("  ");
}

}  // namespace orvel::design
