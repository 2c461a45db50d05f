/*
 * Holds the figure cycle's durations and names in one table and steps through the cycle.
 */
#include "shell/splash/SplashCue.h"

namespace orvel::shell {

namespace {

struct CueInfo {
    const char* name;
    double hold;
};

// Indexed by the enum's value, so rows must keep its declaration order.
constexpr std::array<CueInfo, kSplashCueCount> kCues{{
    {"robot", 1.7},
    {"bubble", 1.5},
    {"call", 1.5},
    {"lock", 1.5},
    {"vortex", 1.8},
    {"flow", 1.5},
    {"line", 1.4},
}};

}  // namespace

double cueHoldSeconds(OrvelSplashCue cue) { return kCues[static_cast<int>(cue)].hold; }

OrvelSplashCue nextCue(OrvelSplashCue cue) {
    // Wraps from line (6) to robot: 7 % 7 = 0.
    return static_cast<OrvelSplashCue>((static_cast<int>(cue) + 1) % kSplashCueCount);
}

QString cueText(OrvelSplashCue cue) {
    return QStringLiteral("OrvelSplashCue.") + QLatin1String(kCues[static_cast<int>(cue)].name);
}

}  // namespace orvel::shell
