#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <future>

#include "shell/splash/SplashAnimation.h"
#include "shell/splash/SplashScenePainter.h"

namespace orvel::shell {

// Shows the splash scene of an animation, repainted whenever its time changes. The painter's canvas
// goes to the scene graph as it is: no second full-window image is painted or copied per frame. The
// first frame's canvas is made on another thread as soon as the item has its window and size, while
// the window is still being shown.
class SplashSceneItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::shell::SplashAnimation* animation READ animation WRITE setAnimation NOTIFY animationChanged)

public:
    explicit SplashSceneItem(QQuickItem* parent = nullptr);

    SplashAnimation* animation() const { return animation_; }
    void setAnimation(SplashAnimation* animation);

signals:
    void animationChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QPointer<SplashAnimation> animation_;
    QMetaObject::Connection repaint_;
    void prepareFirstCanvas();
    void awaitFirstCanvas();

    SplashScenePainter painter_;
    // Declared after the painter: it finishes with the painter before the painter goes.
    std::future<void> firstCanvas_;
    bool painted_ = false;
};

}  // namespace orvel::shell
