#pragma once

#include <QPointer>
#include <QQuickItem>
#include <memory>

#include "design/motion/ItemExposure.h"
#include "design/motion/MotionClock.h"

namespace orvel::design {

class SceneBackdrop;

// The time of a slow idle motion drawn in QML (a breathing header): it moves only below a live
// backdrop, while the item can be seen and motion is not reduced, at most 20 steps a second, and
// shows time 0 while it stands.
class IdleMotion : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY timeChanged)

public:
    explicit IdleMotion(QQuickItem* parent = nullptr);
    ~IdleMotion() override;

    double time() const { return clock_.time(); }
    bool moving() const { return clock_.running(); }

    static constexpr MotionClock::Style kClockStyle{.stillTime = 0.0, .minStepMicros = 0};
    static constexpr qint64 kStepMs = 50;

signals:
    void timeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void gate();

    MotionClock clock_;
    std::unique_ptr<ItemExposure> exposure_;  // after the clock: goes first
    QPointer<QQuickItem> scope_;  // a backdrop; held as an item, since it is told apart while it is destroyed
    QMetaObject::Connection scopeConnection_;
};

}  // namespace orvel::design
