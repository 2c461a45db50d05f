#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <cmath>

#include "design/swan/SwanDots.h"
#include "design/swan/SwanMode.h"

class QPainter;

namespace orvel::design {

// The appearing clock c, the flap angle (degrees) and the breathing scale of a mode at time t.
struct SwanMotion {
    double clock = 5;
    double flapDegrees = 0;
    double breathScale = 1;
};
SwanMotion swanMotion(OrvelSwanMode mode, double timeSeconds);

// Moves a wing dot for a flap angle about the pivot; body dots and a zero angle leave it in place.
QPointF wingTransform(const SwanDot& dot, double flapDegrees);

struct SwanPaintArgs {
    QColor color;
    bool small = false;
    OrvelSwanMode mode = OrvelSwanMode::still;
    double time = 5;
};

// One dot as drawn on the canvas.
struct SwanDotDraw {
    int row;
    QPointF centre;
    double radius;
    double alpha;  // 0..1, the colour's alpha already applied
};

// Walks the dots that a frame draws, in table order, without allocating.
template <typename Fn>
void forEachSwanDot(QSizeF canvas, const SwanPaintArgs& args, Fn&& fn) {
    const double e = std::min(canvas.width() / kSwanWidth, canvas.height() / kSwanHeight);
    const double j = 0.93 * e;
    const double ox = (canvas.width() - kSwanWidth * j) / 2 - kSwanLeft * j;
    const double oy = (canvas.height() - kSwanHeight * j) / 2 - kSwanTop * j;
    const SwanMotion m = swanMotion(args.mode, args.time);
    const double baseAlpha = args.color.alphaF();
    const bool talk = args.mode == OrvelSwanMode::talk;
    for (int i = 0; i < kSwanDotCount; ++i) {
        const SwanDot& d = swanDots[i];
        double r = d.r;
        if (args.small) {
            if (d.r < 2.6) continue;
            r = 1.4 * d.r;
        }
        double a = (m.clock - 0.1 - d.order) / 0.3;
        if (a <= 0) continue;
        a = std::min(a, 1.0);
        const double k = a - 1;
        double pop = k * k * (3.2 * k + 2.2) + 1;
        if (talk) pop *= 1 + 0.18 * std::max(std::sin(0.03 * d.x + 9 * m.clock + 0.02 * d.y), 0.0);
        const QPointF p = wingTransform(d, m.flapDegrees);
        fn(SwanDotDraw{i, QPointF(ox + p.x() * j, oy + p.y() * j), std::max(r * j * pop * m.breathScale, 0.1),
                       baseAlpha * std::min(3 * a, 1.0)});
    }
}

// Paints one frame of the swan into a canvas of the given size.
void paintSwanDots(QPainter& painter, QSizeF canvas, const SwanPaintArgs& args);

// The same frame for a painter whose device is not an image (the pixmap of the software scene
// graph): the dots are blended into `scratch`, an image of the canvas's device pixels kept by the
// caller, which is then drawn in one go instead of one path per dot. A painter that rotates or shears
// paints the dots itself.
void paintSwanDotsThrough(QImage& scratch, QPainter& painter, QSizeF canvas, const SwanPaintArgs& args);

// Whether the figure of `mode` looks the same at times `from` and `to`: in splash mode the swan
// rests, complete and with its wing still, from the end of its flap to the end of each 7-second cycle.
bool swanLooksTheSame(OrvelSwanMode mode, double from, double to);
// How long from time t the figure of `mode` stays as it is at t (0 when it is moving): in splash mode
// the rest of its 7-second cycle once it rests.
double swanStillFor(OrvelSwanMode mode, double t);

}  // namespace orvel::design
