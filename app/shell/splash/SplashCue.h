#pragma once

#include <QString>
#include <array>

namespace orvel::shell {

// The figures the splash particles form in turn; declaration order is the cycle order.
enum class OrvelSplashCue { robot = 0, bubble = 1, call = 2, lock = 3, vortex = 4, flow = 5, line = 6 };

inline constexpr int kSplashCueCount = 7;

// Seconds from a figure's start to the start of the next figure in the cycle.
double cueHoldSeconds(OrvelSplashCue cue);
// The figure after `cue` in the cycle.
OrvelSplashCue nextCue(OrvelSplashCue cue);
// "OrvelSplashCue." followed by the value name.
QString cueText(OrvelSplashCue cue);

}  // namespace orvel::shell
