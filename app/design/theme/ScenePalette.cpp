/*
 * Builds the backdrop palette of each kind and hands it out as a shared constant. Day and warm get
 * their five common glows from lightGlows and differ in colours, with one extra glow for warm;
 * dark lists its own four. scenePaletteFor builds all three on its first call and afterwards only
 * picks one. Fields that a kind leaves unset are meaningful: hasSparks, for one, is derived from
 * the presence of sparkleColor.
 */
#include "design/theme/ScenePalette.h"

#include "design/theme/TokenTable.h"

namespace orvel::design {

namespace {

// Reads 0xAARRGGBB and keeps the alpha, which the QColor(QRgb) constructor would drop. 0x52E8C4B0
// has alpha 0x52, that is 82 of 255 or about 32 percent.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

// Drift shared by the glows that the three kinds place in the same spots.
const std::vector<GlowKeyframe> kTopRightDrift{{0, 0, 1}, {-0.32, 0.14, 1.18}};
// Offsets scale with the radii of the glow that uses them. The left glow has centre -0.03 and
// radius 0.45 across, so 0.28 moves its centre by 0.126 to 0.096 of the width, from just outside
// the edge to inside.
const std::vector<GlowKeyframe> kLeftDrift{{0, 0, 1}, {0.28, -0.16, 1.12}};
const std::vector<GlowKeyframe> kBottomDrift{{-0.07, 0, 1}, {0.05, -0.06, 1.1}, {0.09, 0.03, 0.95}};
const std::vector<GlowKeyframe> kHorizonDrift{{-0.18, 0.04, 0.9}, {0.22, -0.06, 1.2}};
// A single keyframe without offset keeps the glow in place, so only its opacities can vary.
const std::vector<GlowKeyframe> kStill{{0, 0, 1}};

// The five glows that day and warm place alike, in the colours of the kind, from the top right
// down to the low band over the horizon.
std::vector<SceneGlow> lightGlows(quint32 topRight, quint32 left, quint32 bottom, quint32 horizon, quint32 band) {
    // The five parameters share one type and follow the order of the glows, so two swapped
    // arguments still compile and only exchange colours. Fields not named here keep their
    // defaults: fadeStop 1, no screen blend, not reversed.
    return {
        SceneGlow{.color = argb(topRight),
                  .centre = {0.95, 0.13},
                  .radii = {0.6, 0.31},
                  .period = 34,
                  .keyframes = kTopRightDrift,
                  .opacities = {1.0}},
        SceneGlow{.color = argb(left),
                  .centre = {-0.03, 0.55},
                  .radii = {0.45, 0.25},
                  .period = 70,
                  .keyframes = kLeftDrift,
                  .opacities = {1.0}},
        SceneGlow{.color = argb(bottom),
                  .centre = {0.5, 0.91},
                  .radii = {0.85, 0.39},
                  .period = 44,
                  .keyframes = kBottomDrift,
                  .opacities = {1.0}},
        SceneGlow{.color = argb(horizon),
                  .centre = {0.5, 0.77},
                  .radii = {0.4, 0.17},
                  .period = 58,
                  .keyframes = kHorizonDrift,
                  .opacities = {0.6, 1.0},
                  .screenBlend = true},
        SceneGlow{.color = argb(band),
                  .centre = {0.5, 0.8},
                  .radii = {0.84, 0.12},
                  .period = 16,
                  .keyframes = kStill,
                  .opacities = {0.55, 1.0},
                  .fadeStop = 0.7},
    };
}

// The fully transparent stops in the haze and bar fades repeat the RGB of baseColor (F6F1EC) with
// alpha 0; change them together with it. sparkleColor stays empty, so hasSparks answers false.
ScenePalette dayPalette() {
    ScenePalette p;
    p.kind = OrvelThemeKind::day;
    p.swanColor = argb(0xFFB4553A);
    p.mutedSwanColor = argb(0xFF6E747B);
    p.baseColor = argb(0xFFF6F1EC);
    p.glows = lightGlows(0x52E8C4B0, 0x0A4F8576, 0x42DE9676, 0x8CFFEEDA, 0x80FFF6EC);
    p.vignetteColor = argb(0x1FBEA08C);
    p.hazeColors = {argb(0xF2EEDED0), argb(0xCCF3E9E0), argb(0x00F6F1EC)};
    p.sunColor = argb(0x40FFEEDA);
    p.barFadeColors = {argb(0x00F6F1EC), argb(0xF5F4EDE7), argb(0xFCF1E7DF)};
    return p;
}

ScenePalette warmPalette() {
    ScenePalette p;
    p.kind = OrvelThemeKind::warm;
    p.swanColor = argb(0xFFB4553A);
    p.mutedSwanColor = argb(0xFF5E646B);
    p.baseColor = argb(0xFFF5E0D2);
    p.glows = lightGlows(0x61E49682, 0x0F2F6A55, 0x99EC8458, 0xCCFFD49C, 0xE6FFE2BE);
    // Warm's own glow at the top left, drifting the other way, under the others.
    p.glows.insert(p.glows.begin(), SceneGlow{.color = argb(0x33BEA0C8),
                                              .centre = {0.25, 0.03},
                                              .radii = {0.55, 0.23},
                                              .period = 58,
                                              .keyframes = kTopRightDrift,
                                              .opacities = {1.0},
                                              .reversed = true});
    // Warm alone sets this, which makes it the one kind whose hasSparks is true.
    p.sparkleColor = argb(0x4DBA5430);
    p.vignetteColor = argb(0x38C47456);
    p.hazeColors = {argb(0xF0ECA480), argb(0xDBF2BEA0), argb(0x00F5E0D2)};
    p.sunColor = argb(0xB8FFD49C);
    p.barFadeColors = {argb(0x00F5E0D2), argb(0xF2F3CDB6), argb(0xFCF0BEA2)};
    return p;
}

// Dark sets no sparkle, vignette, haze or sun colour, so users of a palette must cope with empty
// optionals and an empty hazeColors.
ScenePalette darkPalette() {
    ScenePalette p;
    p.kind = OrvelThemeKind::dark;
    p.swanColor = argb(0xFFC9664A);
    p.mutedSwanColor = argb(0xFFBFC4CA);
    p.baseColor = argb(0xFF161312);
    p.glows = {
        SceneGlow{.color = argb(0xFF33201A),
                  .centre = {0.5, 0.905},
                  .radii = {0.75, 0.375},
                  .period = 48,
                  .keyframes = {{-0.06, 0, 1}, {0.04, -0.05, 1.08}, {0.08, 0.02, 0.96}},
                  .opacities = {1.0}},
        SceneGlow{.color = argb(0x17C9664A),
                  .centre = {0.9, 0.14},
                  .radii = {0.55, 0.3},
                  .period = 36,
                  .keyframes = {{0, 0, 1}, {-0.3, 0.12, 1.15}},
                  .opacities = {1.0}},
        SceneGlow{.color = argb(0x0A7CC2B9),
                  .centre = {0.05, 0.555},
                  .radii = {0.45, 0.275},
                  .period = 60,
                  .keyframes = {{0, 0, 1}, {0.25, -0.14, 1.1}},
                  .opacities = {1.0}},
        SceneGlow{.color = argb(0xFF33201A),
                  .centre = {0.5, 1.05},
                  .radii = {1.2, 0.6},
                  .period = 14,
                  .keyframes = kStill,
                  .opacities = {0.0, 0.55},
                  .fadeStop = 0.7},
    };
    // All three stops are the base colour 161312; only the alpha rises, from 0 through 240 to 252.
    p.barFadeColors = {argb(0x00161312), argb(0xF0161312), argb(0xFC161312)};
    return p;
}

}  // namespace

// True for day and warm because of their horizon glow, false for dark and for a palette without
// glows.
bool ScenePalette::anyScreenBlend() const {
    for (const auto& g : glows)
        if (g.screenBlend) return true;
    return false;
}

// Wraps each colour in a QVariant for the QML property and keeps the order of the stops.
QVariantList ScenePalette::barFadeColorList() const {
    QVariantList list;
    for (const auto& c : barFadeColors) list.append(c);
    return list;
}

// The palettes copy the drift constants above, so the first call must come after this file's
// constants are initialised, not from a static initialiser elsewhere.
const ScenePalette& scenePaletteFor(OrvelThemeKind kind) {
    static const ScenePalette day = dayPalette();
    static const ScenePalette warm = warmPalette();
    static const ScenePalette dark = darkPalette();
    return pickByKind(kind, day, warm, dark);
}

}  // namespace orvel::design
