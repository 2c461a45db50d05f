/*
 * Each state change bumps a counter and drops the old timer, so a late callback sees a different
 * number.
 */
#include "core/host/VoiceErrorTimer.h"

namespace orvel {

void VoiceErrorTimer::stateChanged(bool isError) {
    ++generation_;
    timer_.reset();
    if (!isError) return;
    const quint64 errorState = generation_;
    timer_ = timers_.singleShot(kClearAfterMs, [this, errorState]() {
        if (generation_ == errorState && resetToIdle_) resetToIdle_();
    });
}

}  // namespace orvel
