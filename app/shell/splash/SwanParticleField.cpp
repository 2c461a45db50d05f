/*
 * Moves each dot as a damped spring around its rest position, with a push from the pointer while
 * it is near. Motion is counted in calls, not seconds, so step must run once per dot and frame.
 */
#include "shell/splash/SwanParticleField.h"

#include <cmath>

namespace orvel::shell {

namespace {

constexpr double kReachSquared = 14000;  // about 118.3 px
constexpr double kFalloff = 118;
constexpr double kPush = 3.4;
constexpr double kSpring = 0.07;
constexpr double kDamping = 0.84;

}  // namespace

QPointF SwanParticleField::step(int j, double x, double y) {
    if (pointer_) {
        const double dx = x + offsetX_[j] - pointer_->x();
        const double dy = y + offsetY_[j] - pointer_->y();
        const double q = dx * dx + dy * dy;
        if (q < kReachSquared) {
            // Avoids dividing by zero when the dot is exactly under the pointer; dx and dy are
            // then 0, so it gets no push.
            const double f = q == 0 ? 1 : std::sqrt(q);
            const double g = (1 - f / kFalloff) * kPush;
            velocityX_[j] += dx / f * g;
            velocityY_[j] += dy / f * g;
        }
    }
    // From offset 10 at rest, velocity becomes (0 - 0.7) * 0.84 = -0.588 and the offset 9.412.
    velocityX_[j] = (velocityX_[j] - offsetX_[j] * kSpring) * kDamping;
    velocityY_[j] = (velocityY_[j] - offsetY_[j] * kSpring) * kDamping;
    offsetX_[j] += velocityX_[j];
    offsetY_[j] += velocityY_[j];
    return {offsetX_[j], offsetY_[j]};
}

}  // namespace orvel::shell
