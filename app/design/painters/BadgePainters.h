#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "design/painters/BubbleTick.h"

class QPainter;

namespace orvel::design {

// The kit's small fixed drawings. Each painter is a value: `shouldRepaint` says whether a new
// instance draws differently from the old one.

// One or two check ticks in a 16 x 10 box (not scaled).
struct TicksPainter {
    QColor color;
    bool doubled = false;
    void paint(QPainter& painter) const;
    bool shouldRepaint(const TicksPainter& old) const { return color != old.color || doubled != old.doubled; }
};

// The eight-lobed verified rosette with a white check, scaled from 24 units to a square of side s.
struct CheckBadgePainter {
    QColor color;
    void paint(QPainter& painter, double side) const;
    bool shouldRepaint(const CheckBadgePainter& old) const { return color != old.color; }
};

// A thin ring from twelve o'clock, clockwise, for progress clamped to 0..1.
struct ProgressArcPainter {
    double progress = 0;
    QColor color;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const ProgressArcPainter& old) const;
};

// The speech-bubble tail; mirrored for bubbles on the other side.
struct BubbleTailPainter {
    QColor color;
    bool mirrored = false;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const BubbleTailPainter& old) const { return color != old.color || mirrored != old.mirrored; }
};

// Diagonal rows of faint text over protected content, covering the whole box at any size.
struct WatermarkPainter {
    QString text;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const WatermarkPainter& old) const { return text != old.text; }
};

// The delivery mark of an own message: a clock while pending, "!" in the danger colour when failed,
// otherwise one tick (two for delivered and read).
// Read ticks take the accent colour, so read and delivered differ at a glance.
struct DeliveryMarkPainter {
    BubbleTick tick = BubbleTick::none;
    QColor color;
    QColor danger;
    QColor accent;
    QSizeF size() const;
    void paint(QPainter& painter) const;
    bool shouldRepaint(const DeliveryMarkPainter& old) const {
        return tick != old.tick || color != old.color || danger != old.danger || accent != old.accent;
    }
};

// Mask that fades out the last 32 pixels of a list of the given rectangle: white, white, clear.
QLinearGradient bottomFadeShader(const QRectF& rect);
// Applies the fade as a destination-in mask over what is already painted in `rect`.
void applyBottomFade(QPainter& painter, const QRectF& rect);

}  // namespace orvel::design
