#include "design/kit/rows/RowPainters.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orvel::design {

ColorPainter::ColorPainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ColorPainter::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
    emit colorChanged();
}

bool ColorPainter::paintableSize(double w, double h) { return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0; }

void ChevronPainter::paint(QPainter* painter) {
    const double w = width(), h = height();
    if (!paintableSize(w, h)) return;
    QPainterPath path;
    path.moveTo(0.3 * w, 0.15 * h);
    path.lineTo(0.7 * w, 0.5 * h);
    path.lineTo(0.3 * w, 0.85 * h);
    QPen pen(color(), 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->strokePath(path, pen);
}

void TickPainter::paint(QPainter* painter) {
    const double w = width();
    if (!paintableSize(w, height())) return;
    const double s = w / 24.0;
    QPainterPath path;
    path.moveTo(5 * s, 12.5 * s);
    path.lineTo(9.5 * s, 17 * s);
    path.lineTo(19 * s, 7 * s);
    QPen pen(color(), 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->strokePath(path, pen);
}

}  // namespace orvel::design
