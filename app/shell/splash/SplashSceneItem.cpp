#include "shell/splash/SplashSceneItem.h"

#include <QPainter>
#include <QQuickWindow>

namespace orvel::shell {

SplashSceneItem::SplashSceneItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setOpaquePainting(true);
    setAntialiasing(false);
}

void SplashSceneItem::setAnimation(SplashAnimation* animation) {
    if (animation_ == animation) return;
    disconnect(repaint_);
    animation_ = animation;
    if (animation_) repaint_ = connect(animation_, &SplashAnimation::timeChanged, this, [this] { update(); });
    emit animationChanged();
    update();
}

void SplashSceneItem::paint(QPainter* painter) {
    if (!animation_) return;
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter_.paint(
        *painter, size(), dpr,
        SplashFrame{animation_->timeline(), animation_->time(), animation_->reduced(), animation_->particles()});
}

}  // namespace orvel::shell
