/*
 * Holds the two fixed cue lists with their phase lengths and picks one by whether a splash was
 * seen before.
 */
#include "shell/splash/SplashScript.h"

#include <array>

namespace orvel::shell {

namespace {

// Starts must not decrease, because the timeline binary-searches them.
constexpr std::array<CueEntry, 5> kFullCues{{
    {OrvelSplashCue::robot, 0.15},
    {OrvelSplashCue::bubble, 1.85},
    {OrvelSplashCue::call, 3.35},
    {OrvelSplashCue::lock, 4.85},
    {OrvelSplashCue::vortex, 6.35},
}};

constexpr std::array<CueEntry, 1> kShortCues{{{OrvelSplashCue::vortex, 0.1}}};

}  // namespace

// Static, because a timeline keeps only a pointer to its script.
const SplashScript& fullSplashScript() {
    static const SplashScript script{kFullCues, 0.7, 2.0, 0.5, 1.6, 1.2};
    return script;
}

const SplashScript& shortSplashScript() {
    static const SplashScript script{kShortCues, 0.25, 1.1, 0.15, 0.8, 0.7};
    return script;
}

const SplashScript& splashScriptFor(bool splashSeen) { return splashSeen ? shortSplashScript() : fullSplashScript(); }

}  // namespace orvel::shell
