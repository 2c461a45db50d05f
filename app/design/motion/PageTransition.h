#pragma once

#include "design/motion/AnimationController.h"

namespace orvel::design {

// Curves one animation value for the page transition. The direction is latched when a run starts and
// released at either end, so a forward run that is turned round mid-way keeps its curve and the page
// does not jump.
class TransitionCurve {
public:
    // `status` is the animation's current status; `linear` is true while a user gesture drives it.
    double apply(double value, AnimationStatus status, bool linear);
    void reset() { latched_ = Latch::None; }

private:
    enum class Latch { None, Forward, Reverse };
    Latch latched_ = Latch::None;
};

struct PageTransitionValues {
    double incomingOffset = 0;  // horizontal, in page widths (1 = one page to the right)
    double outgoingOffset = 0;  // horizontal, in page widths (negative = to the left)
    double incomingOpacity = 1;
    double coveredOpacity = 1;
};

// The transition of one page from its curved primary and secondary values.
PageTransitionValues pageTransitionFromCurved(double curvedPrimary, double curvedSecondary);

}  // namespace orvel::design
