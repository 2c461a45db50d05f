/*
 * Ties an animated offset and an armed flag to change signals, with springs for movement after a
 * drag.
 */
#include "design/gestures/OffsetModel.h"

#include "design/gestures/Haptics.h"

namespace orvel::design {

OffsetModel::OffsetModel(double lower, double upper, QObject* parent) : QObject(parent), offset_(lower, upper, 0.0) {
    connect(&offset_, &AnimationController::valueChanged, this, &OffsetModel::offsetChanged);
}

void OffsetModel::springOffset(double target, double velocity, SpringDescription spring,
                               AnimationController::RunCallback done) {
    animateWithSpring(offset_, target, velocity, true, spring, std::move(done));
}

void OffsetModel::setArmed(bool armed, bool clickOnDisarm) {
    if (armed == armed_) return;
    armed_ = armed;
    // An unchanged flag has already returned above, so a drag held beyond the threshold clicks
    // once.
    if (armed || clickOnDisarm) haptics().selectionClick();
    emit armedChanged();
}

}  // namespace orvel::design
