#pragma once

#include <QObject>

#include "design/motion/AnimationController.h"

namespace orvel::design {

// Base of the drag-driven components: an offset in logical pixels held by an animation value with
// bounds, and an armed flag that clicks the selection haptic when a drag crosses its threshold.
class OffsetModel : public QObject {
    Q_OBJECT
public:
    OffsetModel(double lower, double upper, QObject* parent = nullptr);

    double offset() const { return offset_.value(); }
    bool armed() const { return armed_; }

signals:
    void offsetChanged();
    void armedChanged();

protected:
    void setOffset(double value) { offset_.setValue(value); }
    void stopOffset() { offset_.stop(); }
    void springOffset(double target, double velocity, SpringDescription spring,
                      AnimationController::RunCallback done = {});
    // Sets armed; a change to true (or any change with `clickOnDisarm`) plays the selection click.
    void setArmed(bool armed, bool clickOnDisarm = false);

private:
    AnimationController offset_;
    bool armed_ = false;
};

}  // namespace orvel::design
