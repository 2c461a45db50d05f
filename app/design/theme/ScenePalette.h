#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <optional>
#include <vector>

#include "design/theme/ThemeKind.h"

namespace orvel::design {

// One keyframe of a glow's drift: offset as a fraction of its radii, and a scale.
struct GlowKeyframe {
    double dx = 0;
    double dy = 0;
    double scale = 1;
};

// One soft elliptical glow of the backdrop.
struct SceneGlow {
    QColor color;
    QPointF centre;     // fractions of the backdrop's width and height
    QPointF radii;      // horizontal and vertical radius, fractions of width and height
    double period = 0;  // seconds; 0 or less means still
    std::vector<GlowKeyframe> keyframes;
    std::vector<double> opacities;
    double fadeStop = 1;
    bool screenBlend = false;
    bool reversed = false;
};

// The colours and moving glows of the animated backdrop of one kind.
struct ScenePalette {
    Q_GADGET
    Q_PROPERTY(int kind READ kindIndex CONSTANT)
    Q_PROPERTY(QColor swanColor MEMBER swanColor CONSTANT)
    Q_PROPERTY(QColor mutedSwanColor MEMBER mutedSwanColor CONSTANT)
    Q_PROPERTY(QColor baseColor MEMBER baseColor CONSTANT)
    Q_PROPERTY(QVariantList barFadeColors READ barFadeColorList CONSTANT)
    Q_PROPERTY(bool hasSparks READ hasSparks CONSTANT)

public:
    OrvelThemeKind kind = OrvelThemeKind::day;
    QColor swanColor;
    QColor mutedSwanColor;
    QColor baseColor;
    std::vector<SceneGlow> glows;
    std::optional<QColor> sparkleColor;
    std::optional<QColor> vignetteColor;
    std::vector<QColor> hazeColors;
    std::optional<QColor> sunColor;
    std::vector<QColor> barFadeColors;

    int kindIndex() const { return static_cast<int>(kind); }
    bool hasSparks() const { return sparkleColor.has_value(); }
    bool anyScreenBlend() const;
    QVariantList barFadeColorList() const;
};

// The constant palette of a kind; the same object on every call.
const ScenePalette& scenePaletteFor(OrvelThemeKind kind);

}  // namespace orvel::design

Q_DECLARE_METATYPE(orvel::design::ScenePalette)
