#pragma once

#include <optional>
#include <ranges>
#include <vector>

#include "shell/splash/SplashScript.h"

namespace orvel::shell {

// Schedules the figures of one splash: the script's cues, extended through the cycle while the app
// is not ready, then trimmed and closed with a vortex once the finish is requested.
class SplashTimeline {
public:
    explicit SplashTimeline(const SplashScript& script);

    const SplashScript& script() const { return *script_; }
    const std::vector<CueEntry>& schedule() const { return schedule_; }
    std::optional<double> end() const { return end_; }

    // Keeps at least 4 s of schedule ahead of t; does nothing once the end is scheduled.
    void extendTo(double t);
    // The position of the last entry whose start is not after t; 0 when none is.
    int currentIndex(double t) const;
    const CueEntry& current(double t) const { return schedule_[currentIndex(t)]; }
    // The entry just before the current one; none when the current one is the first.
    std::optional<CueEntry> previous(double t) const;
    // Positions j in increasing order whose figure became formed in (a, b].
    std::ranges::iota_view<int, int> reachedBetween(double a, double b) const;
    // Schedules the end (refused before the first figure has formed); answers the end or none.
    std::optional<double> requestFinish(double t);
    // End + gather + form; +infinity while there is no end.
    double formedAt() const;

private:
    const SplashScript* script_;
    std::vector<CueEntry> schedule_;
    std::optional<double> end_;
};

}  // namespace orvel::shell
