#include "chats/bubble/BubbleBackground.h"

#include <QPainter>
#include <algorithm>

#include "chats/bubble/BubbleRules.h"

namespace orvel::chats {

QPainterPath bubbleOutline(QSizeF size, bool own, bool tail) {
    const double w = size.width();
    const double h = size.height();
    const double limit = std::min(w, h) / 2;
    const double r = std::min(bubble::kRadius, limit);
    const double tailR = std::min(bubble::kTailCornerRadius, limit);
    const double bottomRight = (tail && own) ? tailR : r;
    const double bottomLeft = (tail && !own) ? tailR : r;
    QPainterPath path;
    path.moveTo(r, 0);
    path.lineTo(w - r, 0);
    path.arcTo(QRectF(w - 2 * r, 0, 2 * r, 2 * r), 90, -90);
    path.lineTo(w, h - bottomRight);
    path.arcTo(QRectF(w - 2 * bottomRight, h - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight), 0, -90);
    path.lineTo(bottomLeft, h);
    path.arcTo(QRectF(0, h - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(0, r);
    path.arcTo(QRectF(0, 0, 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path;
}

void BubbleSurfacePainter::paint(QPainter& painter, QSizeF size) const {
    if (size.width() <= 0 || size.height() <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath outline = bubbleOutline(QSizeF(size.width(), size.height() - 1), own, tail);
    painter.fillPath(outline.translated(0, 1), QColor::fromRgbF(0.04, 0.04, 0.04, 0.06));
    painter.fillPath(outline, color);
}

}  // namespace orvel::chats
