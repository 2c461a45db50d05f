/*
 * Adapts how sure a detection must be, through one offset shared by the threshold and both
 * feedback methods.
 */
#include "assistant/voice/WakeTriggerGuard.h"

#include <algorithm>

#include "core/async/Clock.h"

namespace orvel::assistant {

// The offset ends at 0.4, so the threshold moves between 0.3 and 0.7.
double WakeTriggerGuard::threshold() const { return std::clamp(offset_ + kBaseThreshold, 0.0, 0.9); }

bool WakeTriggerGuard::accept(const WakeEvent& event) {
    if (event.score < threshold()) return false;
    const qint64 now = clock_.monotonicMs();
    // A refused detection leaves lastAccepted_ alone, so repeats don't prolong the cooldown.
    if (lastAccepted_ && now - *lastAccepted_ < kCooldownMs) return false;
    lastAccepted_ = now;
    return true;
}

void WakeTriggerGuard::noteFalseTrigger() {
    const qint64 now = clock_.monotonicMs();
    falseTriggers_.push_back(now);
    std::erase_if(falseTriggers_, [now](qint64 at) { return now - at > kWindowMs; });
    if (int(falseTriggers_.size()) < kFalseTriggerLimit) return;
    offset_ = std::clamp(offset_ + kFalseTriggerStep, 0.0, kMaxOffset);
    // Emptying the list means that the next step needs three new false triggers.
    falseTriggers_.clear();
}

void WakeTriggerGuard::noteGoodTrigger() { offset_ = std::clamp(offset_ - kGoodTriggerStep, 0.0, kMaxOffset); }

}  // namespace orvel::assistant
