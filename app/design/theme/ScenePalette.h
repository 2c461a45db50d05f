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
    QColor colour;
    QPointF centre;  // fractions of the backdrop's width and height
    QPointF radii;   // horizontal and vertical radius, fractions of width and height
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
    Q_PROPERTY(QColor swanColour MEMBER swanColour CONSTANT)
    Q_PROPERTY(QColor mutedSwanColour MEMBER mutedSwanColour CONSTANT)
    Q_PROPERTY(QColor baseColour MEMBER baseColour CONSTANT)
    Q_PROPERTY(QVariantList barFadeColours READ barFadeColourList CONSTANT)
    Q_PROPERTY(bool hasSparks READ hasSparks CONSTANT)

public:
    OrvelThemeKind kind = OrvelThemeKind::day;
    QColor swanColour;
    QColor mutedSwanColour;
    QColor baseColour;
    std::vector<SceneGlow> glows;
    std::optional<QColor> sparkleColour;
    std::optional<QColor> vignetteColour;
    std::vector<QColor> hazeColours;
    std::optional<QColor> sunColour;
    std::vector<QColor> barFadeColours;

    int kindIndex() const { return static_cast<int>(kind); }
    bool hasSparks() const { return sparkleColour.has_value(); }
    bool anyScreenBlend() const;
    QVariantList barFadeColourList() const;
};

// The constant palette of a kind; the same object on every call.
const ScenePalette& scenePaletteFor(OrvelThemeKind kind);

}  // namespace orvel::design

Q_DECLARE_METATYPE(orvel::design::ScenePalette)
