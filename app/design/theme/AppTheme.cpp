/*
 * Builds the complete look of one theme kind by spreading its colour tokens over a colour scheme,
 * text styles and component looks, and answers questions about a finished theme. A built theme
 * points to its token sets instead of copying them, and the accessors read through those pointers.
 * Two accessors throw when their set is missing, while the palette falls back to day. The page
 * fade and the item colours go through the throwing accessors, so they need a theme that carries
 * those sets.
 */
#include "design/theme/AppTheme.h"

#include <stdexcept>

#include "design/theme/KitFonts.h"

namespace orvel::design {

namespace {

QString body() { return QString::fromLatin1(kBodyFamily); }
QString display() { return QString::fromLatin1(kDisplayFamily); }

TextTheme textTheme(const ColorTokens& t) {
    const QColor ink = t.textPrimary;
    const QColor muted = t.textMuted;
    TextTheme x;
    // The toolkit's default sizes for the four largest styles, in the body family.
    x.displayLarge = kitTextStyle(body(), 57, 400, ink);
    x.displayMedium = kitTextStyle(body(), 45, 400, ink);
    x.headlineLarge = kitTextStyle(body(), 32, 400, ink);
    x.headlineMedium = kitTextStyle(body(), 28, 400, ink);
    // This style and headlineSmall are the two in the display family; the others use the body
    // family.
    x.displaySmall = kitTextStyle(display(), 28, 400, ink);
    x.headlineSmall = kitTextStyle(display(), 22, 400, ink);
    x.titleLarge = kitTextStyle(body(), 20, 500, ink);
    x.titleMedium = kitTextStyle(body(), 17, 500, ink);
    x.titleSmall = kitTextStyle(body(), 15, 500, ink);
    x.bodyLarge = kitTextStyle(body(), 17, 400, ink);
    x.bodyMedium = kitTextStyle(body(), 15, 400, ink);
    // Muted, like labelSmall; the other thirteen styles take the primary ink.
    x.bodySmall = kitTextStyle(body(), 13, 400, muted);
    x.labelLarge = kitTextStyle(body(), 17, 500, ink);
    x.labelMedium = kitTextStyle(body(), 13, 500, ink);
    x.labelSmall = kitTextStyle(body(), 12, 400, muted);
    return x;
}

}  // namespace

// Keeps family, size and weight next to a font made from the same values. Changing one of them
// afterwards leaves the font as it was, so build a new style instead.
TextStyle kitTextStyle(const QString& family, double size, int weight, const QColor& color) {
    TextStyle s;
    s.family = family;
    s.size = size;
    s.weight = weight;
    s.color = color;
    s.font = kitFont(family, size, weight);
    return s;
}

// The pointers lead to this object's own members, so the list must not outlive this TextTheme, and
// a copy needs a list of its own.
std::vector<std::pair<const char*, const TextStyle*>> TextTheme::all() const {
    return {{"displayLarge", &displayLarge},   {"displayMedium", &displayMedium},   {"displaySmall", &displaySmall},
            {"headlineLarge", &headlineLarge}, {"headlineMedium", &headlineMedium}, {"headlineSmall", &headlineSmall},
            {"titleLarge", &titleLarge},       {"titleMedium", &titleMedium},       {"titleSmall", &titleSmall},
            {"bodyLarge", &bodyLarge},         {"bodyMedium", &bodyMedium},         {"bodySmall", &bodySmall},
            {"labelLarge", &labelLarge},       {"labelMedium", &labelMedium},       {"labelSmall", &labelSmall}};
}

AppTheme buildAppTheme(OrvelThemeKind kind) {
    const ColorTokens& t = colorTokensFor(kind);
    AppTheme a;
    a.kind = kind;
    a.dark = isDarkKind(kind);
    a.fontFamily = body();
    // Points to the shared constant set: copies of the theme share it, and the theme does not own
    // it.
    a.colorTokens = &t;
    a.signalColors = &signalColorTokensFor(kind);
    a.scenePalette = &scenePaletteFor(kind);

    a.scheme.dark = a.dark;
    // Seed, primary and secondary share the brighter accent, while the focused input border and
    // the text button below take the plain accent.
    a.scheme.seed = t.accentBright;
    a.scheme.primary = t.accentBright;
    a.scheme.onPrimary = QColor(0xFF, 0xFF, 0xFF);
    a.scheme.secondary = t.accentBright;
    a.scheme.surface = t.pageBackground;
    a.scheme.onSurface = t.textPrimary;
    a.scheme.error = t.danger;
    a.scheme.outline = t.border;
    a.scaffoldBackground = t.pageBackground;
    a.text = textTheme(t);

    // Only colours are filled in here; sizes, paddings and the corner radius keep the defaults of
    // InputTheme.
    a.input.labelColor = t.textMuted;
    a.input.hintColor = t.textMuted;
    a.input.fillColor = t.solidSurface;
    a.input.borderColor = t.border;
    a.input.focusedBorderColor = t.accent;

    a.textButton.foreground = t.accent;
    a.textButton.labelFont = kitFont(body(), 17, 500);

    a.navigationBar.labelFont = kitFont(body(), 12, 500);
    a.navigationBar.labelColor = t.textSecondary;

    a.divider.color = t.border;

    a.snack.background = t.snackBackground;
    a.snack.textColor = QColor(0xFF, 0xFF, 0xFF);
    a.snack.font = kitFont(body(), 15, 400);
    return a;
}

const ColorTokens& colorTokensOf(const AppTheme& theme) {
    if (!theme.colorTokens) throw std::logic_error("theme carries no ColorTokens");
    return *theme.colorTokens;
}

const SignalColorTokens& signalColorsOf(const AppTheme& theme) {
    if (!theme.signalColors) throw std::logic_error("theme carries no SignalColorTokens");
    return *theme.signalColors;
}

const ScenePalette& scenePaletteOf(const AppTheme& theme) {
    return theme.scenePalette ? *theme.scenePalette : scenePaletteFor(OrvelThemeKind::day);
}

QLinearGradient pageFadeDecoration(const AppTheme& theme) {
    const ColorTokens& t = colorTokensOf(theme);
    // Unit coordinates, stretched over the painted shape by ObjectBoundingMode: on a shape 200
    // wide and 80 high the fade runs from (100, 0) to (100, 80).
    QLinearGradient g(QPointF(0.5, 0), QPointF(0.5, 1));
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setSpread(QGradient::PadSpread);
    g.setStops({{0, t.pageFadeTop}, {1, t.pageFadeBottom}});
    return g;
}

std::array<QColor, 4> entityColors(const AppTheme& theme) {
    const ColorTokens& t = colorTokensOf(theme);
    return {signalColorsOf(theme).positive, t.accent, t.info, t.warning};
}

}  // namespace orvel::design
