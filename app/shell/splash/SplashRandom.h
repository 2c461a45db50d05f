#pragma once

#include <array>
#include <cstdint>

#include "shell/splash/CueFigures.h"

namespace orvel::shell {

// The Park–Miller minimal standard generator: state = state × 16807 mod 2147483647.
class SplashRandom {
public:
    static constexpr std::int64_t kModulus = 2147483647;
    static constexpr std::int64_t kMultiplier = 16807;
    static constexpr std::int64_t kSeed = 7;

    explicit SplashRandom(std::int64_t seed = kSeed) : state_(seed) {}
    // The new state divided by the modulus, in (0, 1).
    double next() {
        state_ = state_ * kMultiplier % kModulus;
        return static_cast<double>(state_) / static_cast<double>(kModulus);
    }
    std::int64_t state() const { return state_; }
    void reset(std::int64_t seed = kSeed) { state_ = seed; }

private:
    std::int64_t state_;
};

inline constexpr int kSplashParticleCount = 554;
inline constexpr int kSplashStarCount = 120;
inline constexpr int kSplashEmberCount = 40;

// The random parameters of one splash particle; particle j goes with swan dot j.
struct SwanParticle {
    double along = 0;
    double across = 0;
    double role = 0;
    int index = 0;
    double phase = 0;
    double speed = 0;
    double swirl = 0;
    double weight = 0;
    CueParticle cue() const { return {along, across, role}; }
};

struct SplashStar {
    double x = 0;
    double y = 0;
    double size = 0;
    double phase = 0;
    double speed = 0;
};

struct SplashEmber {
    double x = 0;
    double y = 0;
    double size = 0;
    double rise = 0;
    double phase = 0;
    double drift = 0;
};

// The three parameter lists share one generator (seed 7); each is drawn on its first use and kept
// for the life of the process, so the order of first use decides which draws each list takes.
const std::array<SwanParticle, kSplashParticleCount>& swanParticles();
const std::array<SplashStar, kSplashStarCount>& splashStars();
const std::array<SplashEmber, kSplashEmberCount>& splashEmbers();

// Forgets the lists and restarts the shared generator at its seed (tests only).
void resetSplashRandom();

}  // namespace orvel::shell
