#include "shell/splash/SplashSceneItem.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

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
    if (newGeometry.size() != oldGeometry.size()) update();
}

QSGNode* SplashSceneItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // The last frame's texture may share the canvas: it goes first, so the canvas is painted in place.
    delete old;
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
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setRect(boundingRect());
    return node;
}

}  // namespace orvel::shell
