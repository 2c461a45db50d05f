/*
 * Lets a control be pulled up against resistance, then springs it back and fires if it was armed
 * or flung.
 */
#include "design/gestures/SlideHandleModel.h"

#include <algorithm>
#include <cmath>

#include "design/gestures/Haptics.h"

namespace orvel::design {

void SlideHandleModel::setTravel(double travel) {
    travel_ = std::isfinite(travel) ? std::clamp(travel, 0.0, 400.0) : 56.0;
}

void SlideHandleModel::onDragUpdate(const DragUpdateDetails& details) {
    // At travel 56, a pull of 100 moves the handle 40; it arms at -50.4, after a pull of 126.
    setOffset(std::clamp(offset() + details.primaryDelta / 2.5, -travel_, 0.0));
    setArmed(offset() <= -0.9 * travel_);
}

void SlideHandleModel::onDragEnd(const DragEndDetails& details) {
    const double v = details.primaryVelocity;
    // Read before setArmed(false) below clears the flag.
    const bool fire = armed() || v < kFlingVelocity;
    setArmed(false);
    springOffset(0.0, v, kSwipeSpring);
    if (fire) {
        haptics().lightImpact();
        emit fired();
    }
}

void SlideHandleModel::onDragCancel() {
    setArmed(false);
    springOffset(0.0, 0.0, kSwipeSpring);
}

}  // namespace orvel::design
