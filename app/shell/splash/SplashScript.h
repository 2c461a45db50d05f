#pragma once

#include <span>

#include "shell/splash/SplashCue.h"

namespace orvel::shell {

// One scheduled figure.
struct CueEntry {
    OrvelSplashCue figure;
    double start;  // seconds since the splash began
    friend bool operator==(const CueEntry&, const CueEntry&) = default;
};

// A figure is formed this long after its start.
inline constexpr double kMorphSeconds = 0.75;

// The figures of a splash and the phases that follow the closing vortex, in seconds.
struct SplashScript {
    std::span<const CueEntry> cues;  // never empty
    double gatherSeconds;
    double formSeconds;
    double pauseSeconds;
    double titleSeconds;
    double holdSeconds;
};

// The first splash after installation: robot, bubble, call, lock, vortex.
const SplashScript& fullSplashScript();
// Every later splash: straight to the vortex.
const SplashScript& shortSplashScript();
const SplashScript& splashScriptFor(bool splashSeen);

}  // namespace orvel::shell
