/*
 * Paints the avatar's gradient box and filters the radius before it reaches the painter.
 */
#include "design/kit/avatar/AvatarFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvel::design {

AvatarFill::AvatarFill(QQuickItem* parent) : PainterItem(parent) { setAntialiasing(true); }

void AvatarFill::setRadius(double r) {
    if (std::isfinite(r)) assign(&AvatarFillPainter::radius, std::max(0.0, r));
}

void AvatarFillPainter::paint(QPainter& painter, QSizeF size) const {
    const double w = size.width(), h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return;
    // Alignment -0.7 becomes (-0.7 + 1) / 2 = 0.15 of the width, and 0.7 becomes 0.85.
    QLinearGradient g(QPointF(0.15 * w, 0.0), QPointF(0.85 * w, h));
    g.setColorAt(0, first);
    g.setColorAt(1, second);
    g.setSpread(QGradient::PadSpread);
    QPainterPath path;
    // Capped at half the shorter side: radius 30 in a 40 by 20 box becomes 10.
    const double r = std::min(radius, std::min(w, h) / 2);
    path.addRoundedRect(QRectF(0, 0, w, h), r, r);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, g);
}

}  // namespace orvel::design
