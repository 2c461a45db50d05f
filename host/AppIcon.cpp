#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace orvel::host {

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An ember tile with a light ring: the letter O of Orvel.
    const QRectF tile(0, 0, size, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(216, 112, 79));
    painter.drawRoundedRect(tile, size * 0.22, size * 0.22);
    QPen ring(QColor(228, 232, 237));
    ring.setWidthF(size * 0.14);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(tile.adjusted(size * 0.24, size * 0.24, -size * 0.24, -size * 0.24));
    return pixmap;
}

}  // namespace

QIcon appIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(drawIcon(size));
    return icon;
}

}  // namespace orvel::host
