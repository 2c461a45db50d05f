/*
 * Paints an item into a fresh image at device resolution and hands that image to the scene graph
 * as the texture of a single image node. The node is reused from one update to the next; only its
 * texture is exchanged.
 */
#include "design/painters/PaintedImageItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <cmath>

namespace orvel::design {

PaintedImageItem::PaintedImageItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void PaintedImageItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemDevicePixelRatioHasChanged) update();
}

QSGNode* PaintedImageItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    QQuickWindow* win = window();
    const double ratio = win ? win->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (!win || pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
        paint(&painter);
    }
    QSGTexture* texture = win->createTextureFromImage(image);
    // The node keeps its former picture when no texture could be made.
    if (!texture) return node;
    if (!node) node = win->createImageNode();
    QSGTexture* replaced = node->texture();
    // Ownership is off during the exchange, so the old texture is freed once, by the delete below;
    // switched on again, it makes the node free the new one.
    node->setOwnsTexture(false);
    node->setTexture(texture);
    node->setOwnsTexture(true);
    delete replaced;
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    // The rect follows the rounded-up pixel size, so one image pixel covers one device pixel: a
    // width of 10.3 at ratio 1.5 gives 16 pixels, shown about 10.67 wide.
    node->setRect(QRectF(QPointF(0, 0), QSizeF(pixels) / ratio));
    return node;
}

}  // namespace orvel::design
