#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "shell/splash/SplashAnimation.h"
#include "shell/splash/SplashScenePainter.h"

namespace orvel::shell {

// Shows the splash scene of an animation, repainted whenever its time changes. The painter's canvas
// goes to the scene graph as it is: no second full-window image is painted or copied per frame.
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

private:
    QPointer<SplashAnimation> animation_;
    QMetaObject::Connection repaint_;
    SplashScenePainter painter_;
};

}  // namespace orvel::shell
