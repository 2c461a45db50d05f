/*
 * Turns a raw animation value into a curved one, remembering the run's direction between calls,
 * and turns two curved values into offsets and opacities for the entering page and the page it
 * covers.
 */
#include "design/motion/PageTransition.h"

#include <algorithm>

#include "design/motion/Curves.h"

namespace orvel::design {

double TransitionCurve::apply(double value, AnimationStatus status, bool linear) {
    switch (status) {
        case AnimationStatus::Dismissed:
        case AnimationStatus::Completed:
            latched_ = Latch::None;
            break;
        case AnimationStatus::Forward:
            if (latched_ == Latch::None) latched_ = Latch::Forward;
            break;
        case AnimationStatus::Reverse:
            if (latched_ == Latch::None) latched_ = Latch::Reverse;
            break;
    }
    // The latch is updated above even for linear values, so it is already right when a gesture
    // hands over to a curved run.
    if (linear) return value;
    return latched_ == Latch::Reverse ? fastEaseInToSlowEaseOutFlipped(value) : fastEaseInToSlowEaseOut(value);
}

PageTransitionValues pageTransitionFromCurved(double curvedPrimary, double curvedSecondary) {
    PageTransitionValues v;
    v.incomingOffset = 1.0 - curvedPrimary;
    v.outgoingOffset = -0.28 * curvedSecondary;
    v.incomingOpacity = interval(0.0, 0.45, curvedPrimary);
    v.coveredOpacity = 1.0 - interval(0.0, 0.8, curvedSecondary);
    return v;
}

}  // namespace orvel::design
