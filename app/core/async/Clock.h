#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

namespace orvel {

// Wall-clock and monotonic time; injected so tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time
    virtual qint64 monotonicMs() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

// A pending single-shot timer; destroying it cancels it.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    // Runs `callback` once after `delayMs` on the event loop, unless the handle is cancelled or destroyed.
    virtual std::unique_ptr<TimerHandle> singleShot(qint64 delayMs, std::function<void()> callback) = 0;
};

Clock& systemClock();
TimerFactory& systemTimers();

}  // namespace orvel
