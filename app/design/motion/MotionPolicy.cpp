/*
 * Keeps one process-wide flag, created on first use, and signals only when its value differs from
 * before.
 */
#include "design/motion/MotionPolicy.h"

namespace orvel::design {

MotionPolicy& MotionPolicy::instance() {
    static MotionPolicy policy;
    return policy;
}

void MotionPolicy::setReduced(bool reduced) {
    if (reduced_ == reduced) return;
    reduced_ = reduced;
    emit reducedChanged(reduced_);
}

}  // namespace orvel::design
