#include "design/kit/avatar/AvatarFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvel::design {

AvatarFill::AvatarFill(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void AvatarFill::setFirst(const QColor& c) {
    if (c == first_) return;
    first_ = c;
    update();
    emit changed();
}

void AvatarFill::setSecond(const QColor& c) {
    if (c == second_) return;
    second_ = c;
    update();
    emit changed();
}

void AvatarFill::setRadius(double r) {
    if (!std::isfinite(r) || r == radius_) return;
    radius_ = std::max(0.0, r);
    update();
    emit changed();
}

void AvatarFill::paint(QPainter* painter) {
    const double w = width(), h = height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) return;
    QLinearGradient g(QPointF(0.15 * w, 0.0), QPointF(0.85 * w, h));
    g.setColorAt(0, first_);
    g.setColorAt(1, second_);
    g.setSpread(QGradient::PadSpread);
    QPainterPath path;
    const double r = std::min(radius_, std::min(w, h) / 2);
    path.addRoundedRect(QRectF(0, 0, w, h), r, r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, g);
}

}  // namespace orvel::design
