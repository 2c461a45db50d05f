#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "shell/splash/SplashAnimation.h"
#include "shell/splash/SplashScenePainter.h"

namespace orvel::shell {

// Shows the splash scene of an animation, repainted whenever its time changes.
class SplashSceneItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::shell::SplashAnimation* animation READ animation WRITE setAnimation NOTIFY animationChanged)

public:
    explicit SplashSceneItem(QQuickItem* parent = nullptr);

    SplashAnimation* animation() const { return animation_; }
    void setAnimation(SplashAnimation* animation);
    void paint(QPainter* painter) override;

signals:
    void animationChanged();

private:
    QPointer<SplashAnimation> animation_;
    QMetaObject::Connection repaint_;
    SplashScenePainter painter_;
};

}  // namespace orvel::shell
