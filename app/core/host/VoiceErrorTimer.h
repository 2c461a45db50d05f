#pragma once

#include <functional>
#include <memory>

#include "core/async/Clock.h"

namespace orvel {

// Clears a voice error after 3 s unless the voice state changed meanwhile.
class VoiceErrorTimer {
public:
    static constexpr qint64 kClearAfterMs = 3000;

    VoiceErrorTimer(TimerFactory& timers, std::function<void()> resetToIdle)
        : timers_(timers), resetToIdle_(std::move(resetToIdle)) {}

    // Every new voice state; `isError` when it is an error.
    void stateChanged(bool isError);
    void cancel() { timer_.reset(); }
    bool pending() const { return timer_ && timer_->isActive(); }

private:
    TimerFactory& timers_;
    std::function<void()> resetToIdle_;
    std::unique_ptr<TimerHandle> timer_;
    quint64 generation_ = 0;
};

}  // namespace orvel
