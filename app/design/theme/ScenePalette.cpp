#include "design/theme/ScenePalette.h"

#include "design/theme/TokenTable.h"

namespace orvel::design {

namespace {

QColor argb(quint32 value) { return QColor::fromRgba(value); }

// Drift shared by the glows that the three kinds place in the same spots.
const std::vector<GlowKeyframe> kTopRightDrift{{0, 0, 1}, {-0.32, 0.14, 1.18}};
const std::vector<GlowKeyframe> kLeftDrift{{0, 0, 1}, {0.28, -0.16, 1.12}};
const std::vector<GlowKeyframe> kBottomDrift{{-0.07, 0, 1}, {0.05, -0.06, 1.1}, {0.09, 0.03, 0.95}};
const std::vector<GlowKeyframe> kHorizonDrift{{-0.18, 0.04, 0.9}, {0.22, -0.06, 1.2}};
const std::vector<GlowKeyframe> kStill{{0, 0, 1}};

SceneGlow glow(quint32 color, QPointF centre, QPointF radii, double period, std::vector<GlowKeyframe> keys,
               std::vector<double> opacities, double fadeStop = 1.0, bool screen = false, bool reversed = false) {
    return SceneGlow{argb(color),          centre,   radii,  period,  std::move(keys),
                     std::move(opacities), fadeStop, screen, reversed};
}

ScenePalette dayPalette() {
    ScenePalette p;
    p.kind = OrvelThemeKind::day;
    p.swanColor = argb(0xFFB4553A);
    p.mutedSwanColor = argb(0xFF6E747B);
    p.baseColor = argb(0xFFF6F1EC);
    p.glows = {
        glow(0x52E8C4B0, {0.95, 0.13}, {0.6, 0.31}, 34, kTopRightDrift, {1.0}),
        glow(0x0A4F8576, {-0.03, 0.55}, {0.45, 0.25}, 70, kLeftDrift, {1.0}),
        glow(0x42DE9676, {0.5, 0.91}, {0.85, 0.39}, 44, kBottomDrift, {1.0}),
        glow(0x8CFFEEDA, {0.5, 0.77}, {0.4, 0.17}, 58, kHorizonDrift, {0.6, 1.0}, 1.0, true),
        glow(0x80FFF6EC, {0.5, 0.8}, {0.84, 0.12}, 16, kStill, {0.55, 1.0}, 0.7),
    };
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
    p.glows = {
        glow(0x33BEA0C8, {0.25, 0.03}, {0.55, 0.23}, 58, kTopRightDrift, {1.0}, 1.0, false, true),
        glow(0x61E49682, {0.95, 0.13}, {0.6, 0.31}, 34, kTopRightDrift, {1.0}),
        glow(0x0F2F6A55, {-0.03, 0.55}, {0.45, 0.25}, 70, kLeftDrift, {1.0}),
        glow(0x99EC8458, {0.5, 0.91}, {0.85, 0.39}, 44, kBottomDrift, {1.0}),
        glow(0xCCFFD49C, {0.5, 0.77}, {0.4, 0.17}, 58, kHorizonDrift, {0.6, 1.0}, 1.0, true),
        glow(0xE6FFE2BE, {0.5, 0.8}, {0.84, 0.12}, 16, kStill, {0.55, 1.0}, 0.7),
    };
    p.sparkleColor = argb(0x4DBA5430);
    p.vignetteColor = argb(0x38C47456);
    p.hazeColors = {argb(0xF0ECA480), argb(0xDBF2BEA0), argb(0x00F5E0D2)};
    p.sunColor = argb(0xB8FFD49C);
    p.barFadeColors = {argb(0x00F5E0D2), argb(0xF2F3CDB6), argb(0xFCF0BEA2)};
    return p;
}

ScenePalette darkPalette() {
    ScenePalette p;
    p.kind = OrvelThemeKind::dark;
    p.swanColor = argb(0xFFC9664A);
    p.mutedSwanColor = argb(0xFFBFC4CA);
    p.baseColor = argb(0xFF161312);
    p.glows = {
        glow(0xFF33201A, {0.5, 0.905}, {0.75, 0.375}, 48, {{-0.06, 0, 1}, {0.04, -0.05, 1.08}, {0.08, 0.02, 0.96}},
             {1.0}),
        glow(0x17C9664A, {0.9, 0.14}, {0.55, 0.3}, 36, {{0, 0, 1}, {-0.3, 0.12, 1.15}}, {1.0}),
        glow(0x0A7CC2B9, {0.05, 0.555}, {0.45, 0.275}, 60, {{0, 0, 1}, {0.25, -0.14, 1.1}}, {1.0}),
        glow(0xFF33201A, {0.5, 1.05}, {1.2, 0.6}, 14, kStill, {0.0, 0.55}, 0.7),
    };
    p.barFadeColors = {argb(0x00161312), argb(0xF0161312), argb(0xFC161312)};
    return p;
}

}  // namespace

bool ScenePalette::anyScreenBlend() const {
    for (const auto& g : glows)
        if (g.screenBlend) return true;
    return false;
}

QVariantList ScenePalette::barFadeColorList() const {
    QVariantList list;
    for (const auto& c : barFadeColors) list.append(c);
    return list;
}

const ScenePalette& scenePaletteFor(OrvelThemeKind kind) {
    static const ScenePalette day = dayPalette();
    static const ScenePalette warm = warmPalette();
    static const ScenePalette dark = darkPalette();
    return pickByKind(kind, day, warm, dark);
}

}  // namespace orvel::design
