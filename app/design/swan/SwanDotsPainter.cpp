/*
 * Animates and draws the dotted swan. swanMotion turns a mode and a time into a clock, a wing
 * angle and a breath scale, and wingTransform applies such an angle to one dot. Painting walks the
 * dots with forEachSwanDot and either blends them straight into an image or draws ellipses, while
 * paintSwanDotsThrough puts a scratch image in between for painters that do not allow the first
 * way. The last two functions tell a caller when a new frame would look like the one before.
 */
#include "design/swan/SwanDotsPainter.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <numbers>

#include "design/painters/DotRaster.h"

namespace orvel::design {

QString swanModeText(OrvelSwanMode mode) {
    switch (mode) {
        case OrvelSwanMode::still:
            return QStringLiteral("OrvelSwanMode.still");
        case OrvelSwanMode::splash:
            return QStringLiteral("OrvelSwanMode.splash");
        case OrvelSwanMode::breath:
            return QStringLiteral("OrvelSwanMode.breath");
        case OrvelSwanMode::talk:
            return QStringLiteral("OrvelSwanMode.talk");
    }
    return QString();
}

SwanMotion swanMotion(OrvelSwanMode mode, double t) {
    constexpr double twoPi = 2 * std::numbers::pi;
    SwanMotion m;
    switch (mode) {
        case OrvelSwanMode::still:
            break;
        case OrvelSwanMode::splash: {
            m.clock = std::fmod(t, 7.0);
            // fmod keeps the sign of t, so a negative time is moved into the cycle: -1 becomes 6.
            if (m.clock < 0) m.clock += 7.0;
            const double s = (m.clock - 1.3) / 0.6;
            // One flap from 1.3 s to 1.9 s that starts and ends at 0 without a jump; halfway, at
            // 1.6 s, it reaches -38 degrees.
            m.flapDegrees = (s > 0 && s < 1) ? -19 * (1 - std::cos(twoPi * s)) : 0;
            break;
        }
        case OrvelSwanMode::breath: {
            m.clock = t;
            if (t > 1.6) {
                // From 1.6 s on, a flap of 1.2 s begins every 4.2 s; s is the position within it,
                // and 1 or more means the pause. At t = 2.2 s it is 0.5 and the angle is -16.
                const double s = std::fmod(t - 1.6, 4.2) / 1.2;
                if (s < 1) m.flapDegrees = -8 * (1 - std::cos(twoPi * s));
            }
            m.breathScale = 1 + 0.02 * std::sin(1.4 * t);
            break;
        }
        case OrvelSwanMode::talk:
            m.clock = t;
            // Two sines of different pace keep the flapping uneven. The first factor runs from 0
            // to 1 and the second from 0.2 to 1, so the angle stays between -14 and 0.
            m.flapDegrees = -14 * (0.5 * std::sin(5.2 * t) + 0.5) * (0.4 * std::sin(1.7 * t) + 0.6);
            break;
    }
    return m;
}

QPointF wingTransform(const SwanDot& dot, double alpha) {
    if (dot.wing == 0 || alpha == 0) return QPointF(dot.x, dot.y);
    // The dot's weight scales its angle, so the wing bends instead of turning as a stiff piece: at
    // alpha = -38 a dot of weight 0.5 turns by -19 degrees.
    const double theta = alpha * dot.w * std::numbers::pi / 180;
    // Draws the wing in towards its pivot as it swings: weight 1 at 38 degrees either way gives
    // 0.82, weight 0.5 gives 0.91.
    const double s = 1 - dot.w * 0.18 * std::abs(alpha) / 38;
    const double dx = dot.x - kWingPivotX;
    const double dy = dot.y - kWingPivotY;
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    return QPointF(kWingPivotX + (dx * c - dy * sn) * s, kWingPivotY + (dx * sn + dy * c) * s);
}

void paintSwanDots(QPainter& painter, QSizeF canvas, const SwanPaintArgs& args) {
    if (canvas.isEmpty()) return;
    QTransform toDevice;
    if (QImage* image = directDotTarget(painter, &toDevice)) {
        // Straight into the image's pixels: one pass, no path per dot.
        const double scale = toDevice.m11();
        forEachSwanDot(canvas, args, [&](const SwanDotDraw& dot) {
            // blendDisc multiplies by the colour's own alpha, so that is divided out first: a dot
            // alpha of 0.25 with a colour alpha of 0.5 is passed as 0.5 and blends at 0.25. A
            // fully transparent colour would divide by zero and passes 0.
            blendDisc(*image, toDevice.map(dot.centre), dot.radius * scale, args.color,
                      args.color.alphaF() > 0 ? dot.alpha / args.color.alphaF() : 0);
        });
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // The brush changes only while dots fade in; a settled frame paints with one brush.
    QColor color = args.color;
    // No dot alpha is negative, so the first dot always sets the brush.
    double brushAlpha = -1;
    forEachSwanDot(canvas, args, [&](const SwanDotDraw& dot) {
        if (dot.alpha != brushAlpha) {
            brushAlpha = dot.alpha;
            color.setAlphaF(static_cast<float>(dot.alpha));
            painter.setBrush(color);
        }
        painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    });
    painter.restore();
}

void paintSwanDotsThrough(QImage& scratch, QPainter& painter, QSizeF canvas, const SwanPaintArgs& args) {
    const QTransform t = painter.deviceTransform();
    // Goes without the scratch image when the target can take the dots directly, or when the
    // transform is not a uniform positive scale, which one pixel ratio could not express.
    if (canvas.isEmpty() || directDotTarget(painter, nullptr) || t.type() > QTransform::TxScale ||
        std::abs(t.m11() - t.m22()) > 1e-9 || t.m11() <= 0) {
        paintSwanDots(painter, canvas, args);
        return;
    }
    const QSize pixels = (canvas * t.m11()).toSize();
    if (scratch.size() != pixels || scratch.format() != QImage::Format_ARGB32_Premultiplied)
        scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Lets the dots be painted in canvas units: a canvas 100 wide at scale 1.5 fills 150 pixels.
    scratch.setDevicePixelRatio(t.m11());
    scratch.fill(Qt::transparent);
    {
        QPainter image(&scratch);
        // The painter on scratch has the format, blending and uniform scale that directDotTarget
        // asks for, so this call blends straight into its pixels.
        paintSwanDots(image, canvas, args);
    }
    painter.drawImage(QRectF(QPointF(0, 0), canvas), scratch);
}

namespace {

constexpr double kSplashCycle = 7;

// When the splash swan comes to rest in its cycle: every dot has popped in (0.3 s after its order,
// from 0.1 s) and the flap (1.3 s to 1.9 s) is over.
double splashRest() {
    // Computed once, on the first call, as the dot table is constant.
    static const double rest = [] {
        double lastDot = 0;
        for (const SwanDot& dot : swanDots) lastDot = std::max(lastDot, dot.order + 0.1 + 0.3);
        return std::max(lastDot, 1.9);
    }();
    return rest;
}

}  // namespace

// Tells whether frames at two times of a mode are the same picture. Breath and talk count as
// moving at all times; splash is at rest only at the end of a cycle, and both times must lie in
// that same cycle.
bool swanLooksTheSame(OrvelSwanMode mode, double from, double to) {
    if (from == to || mode == OrvelSwanMode::still) return true;
    if (mode != OrvelSwanMode::splash) return false;
    if (std::floor(from / kSplashCycle) != std::floor(to / kSplashCycle)) return false;
    return std::fmod(from, kSplashCycle) >= splashRest() && std::fmod(to, kSplashCycle) >= splashRest();
}

// Seconds until a resting splash starts its next cycle, or 0 when the picture may change at once
// or the mode is another. At t = 13, 6 s into the second cycle, it answers 1 if the swan is at
// rest by then.
double swanStillFor(OrvelSwanMode mode, double t) {
    if (mode != OrvelSwanMode::splash || t < 0) return 0;
    const double inCycle = std::fmod(t, kSplashCycle);
    return inCycle >= splashRest() ? kSplashCycle - inCycle : 0;
}

}  // namespace orvel::design
