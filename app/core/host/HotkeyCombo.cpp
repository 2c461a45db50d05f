/*
 * Decides which key combinations may be offered as a global hotkey and gives them their channel
 * and log forms.
 */
#include "core/host/HotkeyCombo.h"

namespace orvel {

// Space and Shift both require Ctrl: Alt+Space and Shift+O are skipped, Ctrl+Alt+Shift+O is not.
bool HotkeyCombo::isSkipped() const { return (key == QLatin1String("space") && !ctrl) || (shift && !ctrl); }

// Looks at the key alone, not the modifiers. A letter must be lower case: "o" passes, "O" and "1"
// do not.
bool HotkeyCombo::isWellFormed() const {
    if (key == QLatin1String("space")) return true;
    return key.size() == 1 && key.at(0) >= QLatin1Char('a') && key.at(0) <= QLatin1Char('z');
}

engine::EncodableValue HotkeyCombo::toArguments() const {
    return engine::EncodableMap{
        {engine::EncodableValue("key"), engine::EncodableValue(key.toStdString())},
        {engine::EncodableValue("ctrl"), engine::EncodableValue(ctrl)},
        {engine::EncodableValue("alt"), engine::EncodableValue(alt)},
        {engine::EncodableValue("shift"), engine::EncodableValue(shift)},
        {engine::EncodableValue("meta"), engine::EncodableValue(meta)},
    };
}

// The modifier order is fixed, so "o" with Shift, Ctrl and Alt reads "Ctrl+Alt+Shift+O".
QString HotkeyCombo::describe() const {
    QStringList parts;
    if (ctrl) parts << QStringLiteral("Ctrl");
    if (alt) parts << QStringLiteral("Alt");
    if (shift) parts << QStringLiteral("Shift");
    if (meta) parts << QStringLiteral("Meta");
    parts << (key == QLatin1String("space") ? QStringLiteral("Space") : key.toUpper());
    return parts.join(QLatin1Char('+'));
}

// The order matters, as registerHotkey keeps the first candidate the host accepts.
std::vector<HotkeyCombo> defaultHotkeyCandidates() {
    return {
        {QStringLiteral("space"), true, true, false, false},
        {QStringLiteral("o"), true, true, false, false},
        {QStringLiteral("o"), true, true, true, false},
    };
}

}  // namespace orvel
