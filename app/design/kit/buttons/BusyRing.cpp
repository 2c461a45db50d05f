#include "design/kit/buttons/BusyRing.h"

#include <QPainter>
#include <cmath>

namespace orvel::design {

void BusyRing::setStrokeWidth(double width) {
    if (!std::isfinite(width) || width < 0 || width == stroke_) return;
    stroke_ = width;
    update();
    emit strokeWidthChanged();
}

void BusyRing::paint(QPainter* painter) {
    const double w = width(), h = height();
    if (!paintableSize(w, h)) return;
    const double inset = stroke_ / 2;
    const QRectF box(inset, inset, w - stroke_, h - stroke_);
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour(), stroke_, Qt::SolidLine, Qt::RoundCap));
    painter->drawArc(box, 90 * 16, -270 * 16);
}

}  // namespace orvel::design
