#pragma once

#include <QObject>
#include <QString>

namespace orvel::design {

// The three looks, in index order; per-kind choices are made by index (> 1 day, > 0 warm, else dark).
enum class OrvelThemeKind { dark = 0, warm = 1, day = 2 };

inline constexpr int kThemeKindCount = 3;

// "OrvelThemeKind." followed by the name.
QString themeKindText(OrvelThemeKind kind);
// The kind of an index; anything above 1 is day, anything above 0 warm, the rest dark.
OrvelThemeKind themeKindFromIndex(int index);
inline bool isDarkKind(OrvelThemeKind kind) { return kind == OrvelThemeKind::dark; }

// The kinds as QML sees them: ThemeKind.Dark, ThemeKind.Warm, ThemeKind.Day.
class ThemeKindEnum {
    Q_GADGET
public:
    enum Value { Dark = 0, Warm = 1, Day = 2 };
    Q_ENUM(Value)
};

}  // namespace orvel::design
