/*
 * Turns a kind into its text form, and any integer into a valid kind.
 */
#include "design/theme/ThemeKind.h"

namespace orvel::design {

QString themeKindText(OrvelThemeKind kind) {
    switch (kind) {
        case OrvelThemeKind::dark:
            return QStringLiteral("OrvelThemeKind.dark");
        case OrvelThemeKind::warm:
            return QStringLiteral("OrvelThemeKind.warm");
        case OrvelThemeKind::day:
            return QStringLiteral("OrvelThemeKind.day");
    }
    // Reached only by a value cast from outside the enum. Without a default label, compilers can
    // warn when a new kind lacks a case.
    return QString();
}

OrvelThemeKind themeKindFromIndex(int index) {
    if (index > 1) return OrvelThemeKind::day;
    if (index > 0) return OrvelThemeKind::warm;
    return OrvelThemeKind::dark;
}

}  // namespace orvel::design
