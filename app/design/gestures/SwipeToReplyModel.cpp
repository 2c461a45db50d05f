/*
 * Turns leftward drag steps into a damped, limited offset and decides at release whether to reply.
 */
#include "design/gestures/SwipeToReplyModel.h"

#include <algorithm>

#include "design/gestures/Haptics.h"

namespace orvel::design {

double SwipeToReplyModel::cueProgress() const { return std::clamp(-offset() / 64.0, 0.0, 1.0); }

void SwipeToReplyModel::onDragStart(const DragStartDetails&) { stopOffset(); }

void SwipeToReplyModel::onDragUpdate(const DragUpdateDetails& details) {
    double value = std::min(0.0, offset() + details.primaryDelta);
    // Damps the part beyond -64: from -60, a step of -14 gives -74, which becomes -10 / 2.5 - 64 =
    // -68.
    if (value < kArmOffset) value = (value - kArmOffset) / 2.5 + kArmOffset;
    setOffset(std::max(value, kMaxOffset));
    setArmed(offset() <= kArmOffset);
}

void SwipeToReplyModel::onDragEnd(const DragEndDetails& details) {
    const double v = details.primaryVelocity;
    // Must be read before setArmed(false) clears the flag.
    const bool fire = armed() || (v < kFlingVelocity && offset() < kFlingMinOffset);
    setArmed(false);
    springOffset(0.0, v, kSwipeSpring);
    if (fire) {
        haptics().lightImpact();
        emit replied();
    }
}

void SwipeToReplyModel::onDragCancel() { springOffset(0.0, 0.0, kSwipeSpring); }

}  // namespace orvel::design
