#pragma once

#include <QImage>
#include <QSizeF>
#include <QTransform>
#include <array>
#include <vector>

#include "design/theme/ScenePalette.h"

class QPainter;

namespace orvel::design {

// One rising spark of the warm backdrop, on a 390 x 420 tile.
struct Spark {
    double x;
    double y;
    double radius;
    double brightness;
};

// The 46 sparks, drawn once from a fixed generator seeded with 11.
const std::array<Spark, 46>& sparkTable();

// Where one glow lands at time t in a backdrop of the given size, and how strongly.
struct GlowPlacement {
    QRectF rect;
    double opacity = 0;  // 0..1; a glow at 0.001 or less is not drawn
};
GlowPlacement placeGlow(const SceneGlow& glow, QSizeF size, double t);

// A 128 x 128 disc with a radial fade from the colour to clear at `fadeStop`; cached per process.
const QImage& glowImage(const QColor& color, double fadeStop);

// What one update of the scene renders on the CPU. With a screen-blended glow the base and top layers
// are quarter-size images meant to be stretched over the whole area; otherwise the base is the colour
// plus glows placed directly, and only a top layer with content is an image of the full size.
struct SceneLayers {
    bool quarter = false;
    QImage base;    // quarter size (quarter only)
    QImage top;     // quarter size (quarter), full size when the direct path has one
    QImage sparks;  // full size and transparent; null without sparks
    struct Glow {
        const SceneGlow* glow;
        GlowPlacement place;
    };
    std::vector<Glow> glows;  // direct path: glows still to draw over the base colour, in palette order
};

// Paints the animated scene of a palette: base colour and glows, sparks (warm), then vignette, haze and
// drifting light. Palettes with a screen-blended glow render the base and top layers at a quarter of
// the size and stretch them.
class ScenePainter {
public:
    explicit ScenePainter(const ScenePalette& palette) : palette_(&palette) {}

    const ScenePalette& palette() const { return *palette_; }
    void paint(QPainter& painter, QSizeF size, double t);
    // A new painter draws differently only when its palette is another object.
    bool shouldRepaint(const ScenePainter& old) const { return palette_ != old.palette_; }

    // The layer images of the last quarter-size paint; null after a direct paint.
    const QImage& baseLayer() const { return base_; }
    const QImage& topLayer() const { return top_; }

    // Renders the images of one update; `pixelRatio` sets the resolution of the full-size images.
    // The quarter images replace the painter's previous ones.
    SceneLayers renderLayers(QSizeF size, double t, double pixelRatio = 1.0);

    // The whole scene as one opaque image of `size` x `pixelRatio` pixels, for a renderer that draws
    // on the processor: base, glows and top layer painted together at a quarter of the size and
    // stretched, sparks blended in at full size. The buffer is reused from update to update.
    const QImage& renderFlat(QSizeF size, double t, double pixelRatio = 1.0);
    // The same in two steps, so no image of the whole area is needed: the opaque quarter-size picture
    // (base, glows and top layer; the buffer is reused), then any `region` of the flat scene's pixels
    // from it, sparks included, written to `target` from its top left corner (an opaque 32-bit image at
    // least the region's size). The regions together give exactly renderFlat's pixels.
    const QImage& renderFlatQuarter(QSizeF size, double t);
    void renderFlatRegion(const QImage& quarter, QSizeF size, double t, double pixelRatio, QRect region,
                          QImage& target) const;

    // The layers on their own, painted at the given logical size (used by the quarter-size path).
    void paintBaseLayer(QPainter& painter, QSizeF size, double t) const;
    void paintSparks(QPainter& painter, QSizeF size, double t) const;
    // The same sparks blended straight into a transparent premultiplied image of the area (at the
    // image's device pixel ratio); what each update of the backdrop item uses.
    void rasterSparks(QImage& image, QSizeF size, double t) const;
    // Into an image that holds the scene's pixels from `origin` on, at `ratio` pixels a point.
    void rasterSparks(QImage& image, QPoint origin, QSizeF size, double t, double ratio) const;
    void paintTopLayer(QPainter& painter, QSizeF size, double t) const;
    bool hasTopLayer() const;

    // How far the picture moves from time `from` to `to`, as an estimate of the largest change of
    // any pixel in colour levels (0..255): a soft glow that shifts by d pixels along an axis changes a
    // pixel by at most its slope along it (alpha x 255 over its fade radius on that axis) times d, a
    // change of opacity by alpha x 255 times that change; a spark that moves by half a pixel or more
    // counts as a full step.
    double visibleChange(QSizeF size, double from, double to) const;

private:
    void renderQuarter(QImage& target, QSizeF size, double t, bool base);
    void drawBaseLayer(QPainter& painter, QSizeF size, double t, const QTransform& toDevice) const;
    void drawTopLayer(QPainter& painter, QSizeF size, double t, const QTransform& toDevice) const;

    const ScenePalette* palette_;
    QImage base_;
    QImage top_;
    QImage sparks_;
    QImage flatQuarter_;
    QImage flat_;
};

}  // namespace orvel::design
