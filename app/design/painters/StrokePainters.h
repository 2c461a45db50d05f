#pragma once

#include <QColor>
#include <QSizeF>
#include <Qt>

class QPainter;

namespace orvel::design {

// Whether a box can be painted: both sides finite and positive.
bool paintableSize(QSizeF box);

// The open chevron of a list row: (0.3w, 0.15h) -> (0.7w, 0.5h) -> (0.3w, 0.85h), stroke 1.6, square caps.
struct ChevronStroke {
    QColor color;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const ChevronStroke& old) const { return color != old.color; }
};

// The tick of the chosen row: with s = width / 24, (5s, 12.5s) -> (9.5s, 17s) -> (19s, 7s), stroke 2.2s,
// round caps and joins.
struct TickStroke {
    QColor color;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const TickStroke& old) const { return color != old.color; }
};

// An arc of the circle inscribed in the box, from `startDegrees` (0 at three o'clock, counter-clockwise)
// over `sweepDegrees` (negative: clockwise); nothing when the stroke leaves no circle.
struct RingStroke {
    QColor color;
    double width = 2.0;
    double startDegrees = 90;
    double sweepDegrees = -270;
    Qt::PenCapStyle cap = Qt::RoundCap;
    void paint(QPainter& painter, QSizeF box) const;
    bool shouldRepaint(const RingStroke& old) const {
        return color != old.color || width != old.width || startDegrees != old.startDegrees ||
               sweepDegrees != old.sweepDegrees || cap != old.cap;
    }
};

}  // namespace orvel::design
