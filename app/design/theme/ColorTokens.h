/*
 * Declares the colours of one theme kind as a Qt gadget, so that QML reads the same fields by name
 * as C++ does. The values come from the table in ColorTokens.cpp, and buildAppTheme passes many of
 * them on to the colour scheme and component looks. A new colour needs a field, a property and a
 * table row with three values; without the property QML cannot see it.
 */
#pragma once

#include <QColor>
#include <QObject>

#include "design/theme/ThemeKind.h"

namespace orvel::design {

// The 40 named colours that screens and the kit read by role. One constant set per kind, shared by every theme.
struct ColorTokens {
    // Q_GADGET leaves the access at private, so the fields need the public label below even in a
    // struct. The properties are CONSTANT and have no change signal: a QML binding is not told if
    // a field is written later.
    Q_GADGET
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor pageBackgroundDeep MEMBER pageBackgroundDeep CONSTANT)
    Q_PROPERTY(QColor cardSurface MEMBER cardSurface CONSTANT)
    Q_PROPERTY(QColor solidSurface MEMBER solidSurface CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER textMuted CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accentBright MEMBER accentBright CONSTANT)
    Q_PROPERTY(QColor accentTint MEMBER accentTint CONSTANT)
    Q_PROPERTY(QColor selectedFill MEMBER selectedFill CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor dangerTint MEMBER dangerTint CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor successTint MEMBER successTint CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor warningTint MEMBER warningTint CONSTANT)
    Q_PROPERTY(QColor info MEMBER info CONSTANT)
    Q_PROPERTY(QColor mediaGlyph MEMBER mediaGlyph CONSTANT)
    Q_PROPERTY(QColor snackBackground MEMBER snackBackground CONSTANT)
    Q_PROPERTY(QColor pageFadeTop MEMBER pageFadeTop CONSTANT)
    Q_PROPERTY(QColor pageFadeBottom MEMBER pageFadeBottom CONSTANT)
    Q_PROPERTY(QColor ownBubble MEMBER ownBubble CONSTANT)
    Q_PROPERTY(QColor ownBubbleMeta MEMBER ownBubbleMeta CONSTANT)
    Q_PROPERTY(QColor otherBubble MEMBER otherBubble CONSTANT)
    Q_PROPERTY(QColor accentBrightAlt MEMBER accentBrightAlt CONSTANT)
    Q_PROPERTY(QColor pageClear MEMBER pageClear CONSTANT)
    Q_PROPERTY(QColor greenTintSoft MEMBER greenTintSoft CONSTANT)
    Q_PROPERTY(QColor greenTintStrong MEMBER greenTintStrong CONSTANT)
    Q_PROPERTY(QColor greenTint MEMBER greenTint CONSTANT)
    Q_PROPERTY(QColor greenInk MEMBER greenInk CONSTANT)
    Q_PROPERTY(QColor violetTint MEMBER violetTint CONSTANT)
    Q_PROPERTY(QColor violetInk MEMBER violetInk CONSTANT)
    Q_PROPERTY(QColor amberTint MEMBER amberTint CONSTANT)
    Q_PROPERTY(QColor amberInk MEMBER amberInk CONSTANT)
    Q_PROPERTY(QColor neutralTint MEMBER neutralTint CONSTANT)
    Q_PROPERTY(QColor greenInkAlt MEMBER greenInkAlt CONSTANT)
    Q_PROPERTY(QColor accentInk MEMBER accentInk CONSTANT)

public:
    QColor pageBackground;
    QColor pageBackgroundDeep;
    // Translucent in all three kinds, so what lies behind shows through; solidSurface is the
    // opaque counterpart.
    QColor cardSurface;
    QColor solidSurface;
    QColor textPrimary;
    QColor textSecondary;
    QColor textMuted;
    // Translucent in day and warm, opaque in dark.
    QColor border;
    QColor divider;
    QColor accent;
    QColor accentBright;
    QColor accentTint;
    QColor selectedFill;
    QColor danger;
    QColor dangerTint;
    QColor success;
    QColor successTint;
    QColor warning;
    QColor warningTint;
    QColor info;
    QColor mediaGlyph;
    // Dark in all three kinds, which the fixed white snack text relies on.
    QColor snackBackground;
    // Carries the red, green and blue of pageBackground at alpha 0, as do pageFadeBottom and
    // pageClear.
    QColor pageFadeTop;
    QColor pageFadeBottom;
    QColor ownBubble;
    QColor ownBubbleMeta;
    QColor otherBubble;
    // Has the same values as accentBright but its own table row, so the two must be changed
    // together to stay equal.
    QColor accentBrightAlt;
    QColor pageClear;
    QColor greenTintSoft;
    QColor greenTintStrong;
    QColor greenTint;
    QColor greenInk;
    QColor violetTint;
    QColor violetInk;
    QColor amberTint;
    QColor amberInk;
    QColor neutralTint;
    QColor greenInkAlt;
    QColor accentInk;
};

// The constant set of a kind; the same object on every call.
const ColorTokens& colorTokensFor(OrvelThemeKind kind);

}  // namespace orvel::design

// Lets the set travel in a QVariant. The macro has to stand at global scope with the full name,
// after the type is complete.
Q_DECLARE_METATYPE(orvel::design::ColorTokens)
