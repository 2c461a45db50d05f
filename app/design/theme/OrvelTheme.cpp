/*
 * Holds the one theme object of the process. A change of kind rebuilds the whole AppTheme, while
 * reduced motion isn't stored here: it is read from and written to MotionPolicy, whose signal is
 * passed on.
 */
#include "design/theme/OrvelTheme.h"

#include "design/motion/MotionPolicy.h"
#include "design/theme/KitFonts.h"

namespace orvel::design {

OrvelTheme* OrvelTheme::instance() {
    static OrvelTheme* theme = new OrvelTheme();  // lives as long as the process
    return theme;
}

OrvelTheme::OrvelTheme() : fontsLoaded_(loadKitFonts()), theme_(buildAppTheme(OrvelThemeKind::day)) {
    connect(&MotionPolicy::instance(), &MotionPolicy::reducedChanged, this, &OrvelTheme::reducedMotionChanged);
}

void OrvelTheme::setKind(OrvelThemeKind kind) {
    // Choosing the current kind again emits nothing, so bindings aren't evaluated for no reason.
    if (kind == theme_.kind) return;
    // The new theme must be in place before the signal, because handlers read it back through the
    // getters.
    theme_ = buildAppTheme(kind);
    emit changed();
}

QVariantList OrvelTheme::entityColorList() const {
    QVariantList list;
    for (const QColor& c : entityColors(theme_)) list.append(c);
    return list;
}

QString OrvelTheme::bodyFamily() const { return QString::fromLatin1(kBodyFamily); }
QString OrvelTheme::displayFamily() const { return QString::fromLatin1(kDisplayFamily); }

bool OrvelTheme::reducedMotion() const { return MotionPolicy::instance().reduced(); }
void OrvelTheme::setReducedMotion(bool reduced) { MotionPolicy::instance().setReduced(reduced); }

}  // namespace orvel::design
