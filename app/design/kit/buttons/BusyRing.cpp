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

void BusyRing::paintArc(QPainter* painter, double startDegrees, double sweepDegrees, Qt::PenCapStyle cap) {
    const double w = width(), h = height();
    if (!paintableSize(w, h)) return;
    const double inset = stroke_ / 2;
    const QRectF box(inset, inset, w - stroke_, h - stroke_);
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color(), stroke_, Qt::SolidLine, cap));
    painter->drawArc(box, int(std::lround(startDegrees * 16)), int(std::lround(sweepDegrees * 16)));
}

void BusyRing::paint(QPainter* painter) { paintArc(painter, 90, -270, Qt::RoundCap); }

void GapRing::paint(QPainter* painter) { paintArc(painter, 90 - kGapDegrees / 2, -(360 - kGapDegrees), Qt::FlatCap); }

}  // namespace orvel::design
