/*
 * Strokes three small line figures (a chevron, a tick and an arc) scaled to the box they are
 * given. Each one first checks the box with paintableSize and draws nothing when it fails.
 */
#include "design/painters/StrokePainters.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvel::design {

bool paintableSize(QSizeF box) {
    // The finite checks are needed beside the comparisons because infinity is greater than 0 as
    // well.
    return std::isfinite(box.width()) && std::isfinite(box.height()) && box.width() > 0 && box.height() > 0;
}

void ChevronStroke::paint(QPainter& painter, QSizeF box) const {
    if (!paintableSize(box)) return;
    const double w = box.width(), h = box.height();
    QPainterPath path;
    path.moveTo(0.3 * w, 0.15 * h);
    path.lineTo(0.7 * w, 0.5 * h);
    path.lineTo(0.3 * w, 0.85 * h);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(color, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

void TickStroke::paint(QPainter& painter, QSizeF box) const {
    if (!paintableSize(box)) return;
    // Only the width sets the scale, for the points and the stroke alike: a box 48 wide gives s =
    // 2 and a stroke of 4.4.
    const double s = box.width() / 24.0;
    QPainterPath path;
    path.moveTo(5 * s, 12.5 * s);
    path.lineTo(9.5 * s, 17 * s);
    path.lineTo(19 * s, 7 * s);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(color, 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void RingStroke::paint(QPainter& painter, QSizeF box) const {
    if (!paintableSize(box)) return;
    // A stroke lies half on each side of its line, so the circle moves in by half the width to
    // keep the outer edge within the box.
    const double inset = width / 2;
    const QRectF circle(inset, inset, box.width() - width, box.height() - width);
    if (circle.width() <= 0 || circle.height() <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width, Qt::SolidLine, cap));
    // QPainter takes angles in sixteenths of a degree: 90 becomes 1440 and -270 becomes -4320.
    painter.drawArc(circle, int(std::lround(startDegrees * 16)), int(std::lround(sweepDegrees * 16)));
}

}  // namespace orvel::design
