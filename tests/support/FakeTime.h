#pragma once

#include <QDateTime>
#include <functional>
#include <map>
#include <memory>

#include "core/async/Clock.h"

namespace orvel::test {

// A clock and timer factory that move only when told to. Timers fire in due order during advance().
class FakeTime : public Clock, public TimerFactory {
public:
    explicit FakeTime(QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));

    QDateTime now() const override;
    qint64 monotonicMs() const override { return elapsedMs_; }
    std::unique_ptr<TimerHandle> singleShot(qint64 delayMs, std::function<void()> callback) override;

    // Moves time forward, firing every timer that falls due on the way (in order).
    void advance(qint64 ms);
    int pendingTimers() const;
    // Due time of the earliest pending timer, relative to now; -1 when none.
    qint64 nextDueIn() const;

private:
    struct Entry {
        std::function<void()> callback;
        bool* liveFlag;
    };
    class Handle;
    QDateTime start_;
    qint64 elapsedMs_ = 0;
    uint64_t sequence_ = 0;
    std::map<std::pair<qint64, uint64_t>, std::shared_ptr<Entry>> timers_;
};

// Runs the event loop until `done` is true or `timeoutMs` passes; returns `done()`.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 30000);

// Lets fake time pass until `done`, at most `budgetMs` of it; what is due now fires whatever the budget.
// Time moves only while the real work is quiet: once the event loop has had nothing to dispatch for a
// while, it moves to the next timer, 250 ms at most. So a loaded machine neither uses the fake time up
// before slow round trips end nor lets a timeout fire ahead of an answer on its way. `wallMs` bounds
// the whole wait.
bool advanceWhenQuiet(FakeTime& time, const std::function<bool()>& done, qint64 budgetMs, int wallMs = 30000);

// Runs what is already posted to the event loop, and what that posts in turn, without waiting for time
// to pass: after it, what has not happened does not happen until a timer or an outside event.
void drainEvents();

}  // namespace orvel::test
