/*
 * Keeps the ordered figures of one splash and answers which is current, previous or newly formed
 * at a given time. The list starts as a copy of the script's cues, grows through extendTo while no
 * end is set, and is cut and closed by requestFinish, after which it stays fixed.
 */
#include "shell/splash/SplashTimeline.h"

#include <algorithm>
#include <limits>

namespace orvel::shell {

namespace {

constexpr double kLookAheadSeconds = 4.0;

}  // namespace

SplashTimeline::SplashTimeline(const SplashScript& script)
    : script_(&script), schedule_(script.cues.begin(), script.cues.end()) {
    schedule_.reserve(64);
}

void SplashTimeline::extendTo(double t) {
    // Once the end is fixed the schedule is final: the closing vortex stays current.
    if (end_) return;
    // Terminates only if the holds are positive, since each round must move the last start
    // forward.
    while (schedule_.back().start < t + kLookAheadSeconds) {
        const CueEntry last = schedule_.back();
        schedule_.push_back({nextCue(last.figure), last.start + cueHoldSeconds(last.figure)});
    }
}

int SplashTimeline::currentIndex(double t) const {
    // Starts never decrease, so the last entry not after t is found by a binary search.
    const auto after = std::upper_bound(schedule_.begin(), schedule_.end(), t,
                                        [](double time, const CueEntry& e) { return time < e.start; });
    return after == schedule_.begin() ? 0 : static_cast<int>(after - schedule_.begin()) - 1;
}

std::optional<CueEntry> SplashTimeline::previous(double t) const {
    const int i = currentIndex(t);
    if (i == 0) return std::nullopt;
    return schedule_[i - 1];
}

// The interval is half-open so that back-to-back frames report a figure once: bubble, formed at
// 1.85 + 0.75 = 2.6, falls in (2.5, 2.7] but not in (2.7, 2.9].
std::ranges::iota_view<int, int> SplashTimeline::reachedBetween(double a, double b) const {
    const int n = static_cast<int>(schedule_.size());
    int first = 0;
    while (first < n && !(a < schedule_[first].start + kMorphSeconds)) ++first;
    int last = first;
    while (last < n && schedule_[last].start + kMorphSeconds <= b) ++last;
    return std::views::iota(first, last);
}

// Later calls return the end fixed by the first. With the full script a request at 2.0 finds
// bubble current, drops the later cues, starts a vortex at 2.0 and ends at 2.75.
std::optional<double> SplashTimeline::requestFinish(double t) {
    if (end_) return end_;
    if (t < script_->cues.front().start + kMorphSeconds) return std::nullopt;
    extendTo(t);
    const CueEntry current = this->current(t);
    // Removing the later starts keeps the list ordered when the vortex is appended at t.
    std::erase_if(schedule_, [t](const CueEntry& e) { return e.start > t; });
    if (current.figure == OrvelSplashCue::vortex) {
        // A vortex still forming is allowed to finish: started at 6.35 and asked at 6.5, it ends
        // at 7.1.
        end_ = std::max(t, current.start + kMorphSeconds);
    } else {
        schedule_.push_back({OrvelSplashCue::vortex, t});
        end_ = t + kMorphSeconds;
    }
    return end_;
}

double SplashTimeline::formedAt() const {
    if (!end_) return std::numeric_limits<double>::infinity();
    return *end_ + script_->gatherSeconds + script_->formSeconds;
}

}  // namespace orvel::shell
