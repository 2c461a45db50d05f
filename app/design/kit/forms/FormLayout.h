#pragma once

#include <QString>
#include <Qt>

namespace orvel::design {

inline constexpr double kWideLayoutWidth = 840.0;
inline constexpr double kFormMaxWidth = 640.0;

// Wide (two-pane) layout from a media width of 840 on.
bool isWideLayout(double mediaWidth);
// Bottom padding of a main tab's content: 0 inside a content-inset scope, else the safe area plus 16.
double bottomContentInset(bool insideContentInsetScope, double safeAreaBottom);

enum class KeyboardType { Text, Number, Phone, Email, Url, Name };
KeyboardType keyboardTypeFromName(const QString& name);
// Input hints of a form field. Codes and numbers get no autocorrection or suggestions; no field
// capitalises by itself.
Qt::InputMethodHints formFieldInputHints(KeyboardType type);
// The prefix as shown before the input: the prefix and two spaces; empty without a prefix.
QString formFieldPrefixText(const QString& prefix);

}  // namespace orvel::design
