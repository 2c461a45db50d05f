#pragma once

#include <QPointF>
#include <array>
#include <optional>

#include "shell/splash/SplashRandom.h"

namespace orvel::shell {

// Pointer physics of the splash particles: a dot near the pointer is pushed away and springs back
// to rest, stepped once per painted frame.
class SwanParticleField {
public:
    void setPointer(QPointF position) { pointer_ = position; }
    void clearPointer() { pointer_.reset(); }
    std::optional<QPointF> pointer() const { return pointer_; }

    // Advances dot j, now drawn at (x, y), by one frame; answers its offset for this frame.
    QPointF step(int j, double x, double y);
    QPointF offset(int j) const { return {offsetX_[j], offsetY_[j]}; }
    QPointF velocity(int j) const { return {velocityX_[j], velocityY_[j]}; }

private:
    std::array<double, kSplashParticleCount> offsetX_{};
    std::array<double, kSplashParticleCount> offsetY_{};
    std::array<double, kSplashParticleCount> velocityX_{};
    std::array<double, kSplashParticleCount> velocityY_{};
    std::optional<QPointF> pointer_;
};

}  // namespace orvel::shell
