/*
 * Places a picture centred in a box and draws only its visible part, by mapping that part back to
 * source pixels.
 */
#include "design/painters/PhotoPainter.h"

#include <QPainter>

namespace orvel::design {

QRectF PhotoPainter::placement(QSizeF image, QSizeF box, bool cover) {
    if (image.isEmpty() || box.isEmpty()) return {};
    const QSizeF scaled = image.scaled(box, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // When covering, the offset can be negative: a 400 x 200 picture in a 100 x 100 box scales to
    // 200 x 100 and starts at x = -50.
    return {QPointF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2), scaled};
}

void PhotoPainter::paint(QPainter& painter, QSizeF box) const {
    if (image.isNull()) return;
    const QRectF target = placement(QSizeF(image.size()), box, cover);
    const QRectF seen = target.intersected(QRectF(QPointF(0, 0), box));
    if (seen.isEmpty()) return;
    // The part of the picture that lands on `seen`.
    const double sx = image.width() / target.width(), sy = image.height() / target.height();
    // In that example sx is 2, so the source part starts at x = 100 and is 200 wide.
    const QRectF from((seen.x() - target.x()) * sx, (seen.y() - target.y()) * sy, seen.width() * sx,
                      seen.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(seen, image, from);
}

}  // namespace orvel::design
