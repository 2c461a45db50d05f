/*
 * Puts the painter's image into the Qt Quick scene graph as a textured node, built anew at each
 * update. A new animation, a time change or a new size requests the repaint. One background task
 * may ready the painter's canvas early; updatePaintNode waits for it before using the painter,
 * because both work on the same canvas.
 */
#include "shell/splash/SplashSceneItem.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <new>
#include <system_error>

namespace orvel::shell {

SplashSceneItem::SplashSceneItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void SplashSceneItem::setAnimation(SplashAnimation* animation) {
    if (animation_ == animation) return;
    disconnect(repaint_);
    animation_ = animation;
    if (animation_) repaint_ = connect(animation_, &SplashAnimation::timeChanged, this, [this] { update(); });
    emit animationChanged();
    update();
}

void SplashSceneItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new image, since the node is drawn in the item's own coordinates.
    if (newGeometry.size() == oldGeometry.size()) return;
    prepareFirstCanvas();
    update();
}

void SplashSceneItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) prepareFirstCanvas();
}

void SplashSceneItem::prepareFirstCanvas() {
    QQuickWindow* win = window();
    // Called from both the size and the window change, whichever completes the pair. A valid
    // future means a task is already pending, so a second one never runs on the painter beside it;
    // if the size changes meanwhile, render() makes a canvas that fits.
    if (painted_ || firstCanvas_.valid() || !win || width() <= 0 || height() <= 0) return;
    const QSizeF logical = size();
    const double ratio = win->effectiveDevicePixelRatio();
    try {
        firstCanvas_ =
            std::async(std::launch::async, [this, logical, ratio] { painter_.prepareCanvas(logical, ratio); });
    } catch (const std::system_error&) {
        // No thread to spare: the first frame makes its canvas itself.
    }
}

void SplashSceneItem::awaitFirstCanvas() {
    if (!firstCanvas_.valid()) return;
    try {
        // get() also invalidates the future, so later frames pass straight through.
        firstCanvas_.get();
    } catch (const std::bad_alloc&) {
        // The first frame makes its canvas itself.
    }
}

QSGNode* SplashSceneItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // The last frame's texture may share the canvas: it goes first, so the canvas is painted in place.
    delete old;
    awaitFirstCanvas();
    painted_ = true;
    QQuickWindow* win = window();
    if (!animation_ || !win || width() <= 0 || height() <= 0) return nullptr;
    const QImage& image = painter_.render(
        size(), win->effectiveDevicePixelRatio(),
        SplashFrame{animation_->timeline(), animation_->time(), animation_->reduced(), animation_->particles()});
    if (image.isNull()) return nullptr;
    QSGTexture* texture = win->createTextureFromImage(image);
    if (!texture) return nullptr;
    QSGImageNode* node = win->createImageNode();
    node->setTexture(texture);
    // Deleting the node at the next update thereby frees its texture too.
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setRect(boundingRect());
    return node;
}

}  // namespace orvel::shell
