/*
 * Draws a bubble's rounded surface and shadow into a small image and lets the scene graph stretch
 * it as a nine-patch. A change of property or size only schedules an update; updatePaintNode then
 * works out the size to draw at, takes the image from a process-wide cache and makes a new texture
 * only when the surface, the drawn size or the pixel ratio differs from the last one. The item's
 * patch fields remember what the node's texture was made for, and a mutex guards the cache, since
 * windows may render on threads of their own.
 */
#include "chats/bubble/BubbleBackground.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGNinePatchNode>
#include <QtMath>
#include <algorithm>

#include "chats/bubble/BubbleRules.h"

namespace orvel::chats {

QPainterPath bubbleOutline(QSizeF size, bool own, bool tail) {
    const double w = size.width();
    const double h = size.height();
    // Radii are capped at half the shorter side so that neighbouring arcs can't overlap: a 20 x 30
    // bubble has the limit 10, so its round corners use 10 instead of 18 while the tail corner
    // keeps 5.
    const double limit = std::min(w, h) / 2;
    const double r = std::min(bubble::kRadius, limit);
    const double tailR = std::min(bubble::kTailCornerRadius, limit);
    const double bottomRight = (tail && own) ? tailR : r;
    const double bottomLeft = (tail && !own) ? tailR : r;
    QPainterPath path;
    path.moveTo(r, 0);
    path.lineTo(w - r, 0);
    // Qt counts arc angles counter-clockwise from three o'clock, so starting at 90 and sweeping
    // -90 turns this corner clockwise, in the direction of the rest of the path.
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
    // The outline is 1 px shorter than the bubble, which leaves the bottom row for the shadow; the
    // shadow is filled first so that the surface lies over it.
    const QPainterPath outline = bubbleOutline(QSizeF(size.width(), size.height() - 1), own, tail);
    painter.fillPath(outline.translated(0, 1), QColor::fromRgbF(0.04, 0.04, 0.04, 0.06));
    painter.fillPath(outline, color);
}

QSize bubblePatchSize() {
    // Radius 18 gives 38 x 39: two corners of 18 and 2 px between them on each axis, plus one row
    // for the shadow.
    const int corner = int(std::ceil(bubble::kRadius));
    return {2 * corner + 2, 2 * corner + 3};
}

QSizeF bubblePatchDrawnSize(QSizeF size) {
    const QSize patch = bubblePatchSize();
    // The axes are decided separately: a bubble of 200 x 30 is drawn at 38 x 30, stretched across
    // but not down.
    return {size.width() >= patch.width() ? patch.width() : size.width(),
            size.height() >= patch.height() ? patch.height() : size.height()};
}

QImage bubblePatch(const BubbleSurfacePainter& surface, QSizeF drawnSize, qreal devicePixelRatio) {
    // Rounded up so that a fractional size loses no edge: 38 x 39 at ratio 1.5 is 57 x 58.5 and
    // becomes 57 x 59 pixels.
    const QSize pixels(int(std::ceil(drawnSize.width() * devicePixelRatio)),
                       int(std::ceil(drawnSize.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens the image, so that paint() can work in logical units at any
    // ratio.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, and the area outside the rounded corners is never
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    surface.paint(painter, drawnSize);
    return image;
}

namespace {

struct PatchKey {
    QRgb color;
    bool own;
    bool tail;
    qreal width;
    qreal height;
    qreal ratio;
    friend bool operator==(const PatchKey&, const PatchKey&) = default;
    friend size_t qHash(const PatchKey& k, size_t seed) {
        return qHashMulti(seed, k.color, k.own, k.tail, k.width, k.height, k.ratio);
    }
};

}  // namespace

// The patches drawn so far: bubbles of one kind share one image, so a row made for a message draws no
// new pixels. Few kinds exist (two colours, four shapes, the sizes of bubbles smaller than the
// patch); the cache starts over past a bound.
QImage sharedBubblePatch(const BubbleSurfacePainter& surface, QSizeF drawnSize, qreal devicePixelRatio) {
    static QMutex mutex;
    static QHash<PatchKey, QImage> patches;
    const PatchKey key{surface.color.rgba(), surface.own,        surface.tail,
                       drawnSize.width(),    drawnSize.height(), devicePixelRatio};
    // Held while the patch is drawn as well, so two threads that ask for the same key draw it
    // once.
    const QMutexLocker lock(&mutex);
    if (const auto found = patches.constFind(key); found != patches.constEnd()) return *found;
    // Images already handed out outlive the clearing, because QImage shares its pixels by
    // reference count.
    if (patches.size() >= 64) patches.clear();
    return *patches.insert(key, bubblePatch(surface, drawnSize, devicePixelRatio));
}

// Without this flag Qt Quick never calls updatePaintNode for the item.
BubbleBackground::BubbleBackground(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

void BubbleBackground::geometryChange(const QRectF& next, const QRectF& old) {
    QQuickItem::geometryChange(next, old);
    // A move alone needs no repaint, since the scene graph shifts the existing node.
    if (next.size() != old.size()) update();
}

QSGNode* BubbleBackground::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGNinePatchNode*>(old);
    if (width() <= 0 || height() <= 0 || !window()) {
        // The old node belongs to this function once it returns another value, so it is deleted
        // here; the next call with a real size starts from null.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createNinePatchNode();
        // A fresh node has no texture, even when the remembered size and ratio still match.
        patchDirty_ = true;
    }
    const QSize stretchable = bubblePatchSize();
    const bool wide = width() >= stretchable.width();
    const bool tall = height() >= stretchable.height();
    // A stretched axis draws the same image at any size; another follows the size exactly.
    const QSizeF drawnFor = bubblePatchDrawnSize(size());
    const qreal ratio = window()->effectiveDevicePixelRatio();
    // Growing from 100 to 200 px wide keeps the drawn width at 38, so only the bounds below change
    // and the texture stays.
    if (patchDirty_ || drawnFor != patchFor_ || ratio != patchRatio_) {
        node->setTexture(window()->createTextureFromImage(sharedBubblePatch(surface_, drawnFor, ratio)));
        patchDirty_ = false;
        patchFor_ = drawnFor;
        patchRatio_ = ratio;
    }
    const double corner = std::ceil(bubble::kRadius);
    // An axis that does not stretch is rounded up like its image: at ratio 1 a height of 30.4
    // shows 31 image rows over 31 px instead of squeezing them.
    node->setBounds(QRectF(0, 0, wide ? width() : std::ceil(width()), tall ? height() : std::ceil(height())));
    node->setDevicePixelRatio(ratio);
    // With corners of 18 the paddings are 18, 18, 18 and 19, so only the middle 2 x 2 px of the 38
    // x 39 patch stretch and the shadow row keeps its height. An axis drawn at its own size needs
    // no fixed edges.
    node->setPadding(wide ? corner : 0, tall ? corner : 0, wide ? corner : 0, tall ? corner + 1 : 0);
    node->update();
    return node;
}

}  // namespace orvel::chats
