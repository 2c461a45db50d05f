/*
 * Draws the constant random traits of the splash's particles, stars and embers and keeps them in
 * one process-wide record. The three accessors take from the same generator and fill their list on
 * the first call; after that a built flag makes them return the stored array, so the painter can
 * ask in each frame and get the same values.
 */
#include "shell/splash/SplashRandom.h"

#include "shell/splash/SplashMath.h"

namespace orvel::shell {

namespace {

struct SplashParameters {
    SplashRandom random;
    bool particlesBuilt = false;
    bool starsBuilt = false;
    bool embersBuilt = false;
    std::array<SwanParticle, kSplashParticleCount> particles{};
    std::array<SplashStar, kSplashStarCount> stars{};
    std::array<SplashEmber, kSplashEmberCount> embers{};
};

SplashParameters& parameters() {
    static SplashParameters p;
    return p;
}

}  // namespace

const std::array<SwanParticle, kSplashParticleCount>& swanParticles() {
    SplashParameters& p = parameters();
    if (!p.particlesBuilt) {
        for (int j = 0; j < kSplashParticleCount; ++j) {
            SwanParticle& s = p.particles[j];
            s.along = p.random.next();
            s.across = p.random.next();
            s.role = p.random.next();
            s.index = j;
            s.phase = p.random.next() * splash::kTurn;
            s.speed = p.random.next() * 1.2 + 0.5;
            // The sign takes a draw of its own before the magnitude, giving a swirl of 0.18 to
            // 0.60 either way. A particle uses eight draws, so the 554 of them advance the
            // generator by 4432; adding or reordering a draw changes the values that follow.
            const double sign = p.random.next() >= 0.5 ? 1 : -1;
            s.swirl = sign * (p.random.next() * 0.42 + 0.18);
            s.weight = p.random.next() * 0.9 + 0.35;
        }
        p.particlesBuilt = true;
    }
    return p.particles;
}

const std::array<SplashStar, kSplashStarCount>& splashStars() {
    SplashParameters& p = parameters();
    if (!p.starsBuilt) {
        for (SplashStar& s : p.stars) {
            s.x = p.random.next();
            s.y = p.random.next();
            s.size = p.random.next() * 1.1 + 0.35;
            s.phase = p.random.next() * splash::kTurn;
            s.speed = p.random.next() * 1.6 + 0.6;
        }
        p.starsBuilt = true;
    }
    return p.stars;
}

const std::array<SplashEmber, kSplashEmberCount>& splashEmbers() {
    SplashParameters& p = parameters();
    if (!p.embersBuilt) {
        for (SplashEmber& e : p.embers) {
            e.x = p.random.next();
            e.y = p.random.next();
            e.size = p.random.next() * 2.2 + 0.8;
            e.rise = p.random.next() * 0.06 + 0.03;
            e.phase = p.random.next() * splash::kTurn;
            e.drift = (p.random.next() - 0.5) * 0.02;
        }
        p.embersBuilt = true;
    }
    return p.embers;
}

// References handed out earlier stay valid, but their contents are overwritten when that list is
// next built.
void resetSplashRandom() {
    SplashParameters& p = parameters();
    p.random.reset();
    p.particlesBuilt = p.starsBuilt = p.embersBuilt = false;
}

}  // namespace orvel::shell
