#pragma once

#include <QColor>
#include <QLinearGradient>
#include <array>

#include "design/theme/ColorTokens.h"
#include "design/theme/ComponentThemes.h"
#include "design/theme/ScenePalette.h"
#include "design/theme/SignalColorTokens.h"
#include "design/theme/TextTheme.h"
#include "design/theme/ThemeKind.h"

namespace orvel::design {

// The whole look of one theme kind: colour scheme, text styles, component looks, and the three token
// sets it carries (absent only in a theme the kit did not build).
struct AppTheme {
    OrvelThemeKind kind = OrvelThemeKind::day;
    bool dark = false;
    bool material3 = true;
    QString fontFamily;
    ColorScheme scheme;
    QColor canvasColor = Qt::transparent;
    QColor scaffoldBackground;
    QColor splashColor = Qt::transparent;
    QColor highlightColor = Qt::transparent;
    QColor hoverColor = Qt::transparent;
    QColor buttonOverlay = Qt::transparent;  // every button kind: no overlay, no ink splash
    bool inkSplash = false;
    TextTheme text;
    InputTheme input;
    TextButtonTheme textButton;
    NavigationBarTheme navigationBar;
    DividerTheme divider;
    SnackTheme snack;

    const ColorTokens* colorTokens = nullptr;
    const SignalColorTokens* signalColors = nullptr;
    const ScenePalette* scenePalette = nullptr;
};

// Builds the theme of a kind; every theme built here carries all three token sets.
AppTheme buildAppTheme(OrvelThemeKind kind);

// The token sets of a theme. A theme without them is a programming error: std::logic_error.
const ColorTokens& colorTokensOf(const AppTheme& theme);
const SignalColorTokens& signalColorsOf(const AppTheme& theme);
// Never fails: a theme without a palette answers the day palette.
const ScenePalette& scenePaletteOf(const AppTheme& theme);

// The fade placed behind headers: top to bottom from `pageFadeTop` to `pageFadeBottom` (both clear).
QLinearGradient pageFadeDecoration(const AppTheme& theme);

// The four stable item colours, in order: positive, accent, info, warning.
std::array<QColor, 4> entityColors(const AppTheme& theme);

}  // namespace orvel::design
