/*
 * Implements a clock whose time moves only in `advance`, with timers kept in a map ordered by due
 * time, and the waits that let tests mix it with the real event loop. A timer lives as an entry in
 * that map, while its handle holds only a weak reference; an emptied callback marks the entry as
 * cancelled or fired. `advanceWhenQuiet` ties both worlds together: it waits until the real loop
 * goes idle, asks for the next due time and then advances in bounded steps.
 */
#include "support/FakeTime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace orvel::test {

class FakeTime::Handle : public TimerHandle {
public:
    explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override {
        // Cancelling only empties the callback; the entry stays in the map until `advance` finds
        // it at the front, so cancelling inside a running callback cannot disturb the iteration
        // there.
        if (auto e = entry_.lock()) e->callback = nullptr;
    }
    bool isActive() const override {
        auto e = entry_.lock();
        return e && e->callback;
    }

private:
    std::weak_ptr<Entry> entry_;
};

FakeTime::FakeTime(QDateTime start) : start_(std::move(start)) {}

QDateTime FakeTime::now() const { return start_.addMSecs(elapsedMs_); }

std::unique_ptr<TimerHandle> FakeTime::singleShot(qint64 delayMs, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>(Entry{std::move(callback), nullptr});
    // The sequence number makes timers with the same due time fire in the order they were started.
    // A negative delay counts as 0, so no entry falls due before the current time.
    timers_.emplace(std::make_pair(elapsedMs_ + std::max<qint64>(0, delayMs), sequence_++), entry);
    return std::make_unique<Handle>(entry);
}

void FakeTime::advance(qint64 ms) {
    const qint64 target = elapsedMs_ + ms;
    while (true) {
        // Posted work runs before each pick, as it may start or cancel timers. From 100,
        // `advance(50)` fires a timer due at 120, and one of 20 ms started in its callback fires
        // at 140 in the same call.
        QCoreApplication::processEvents();
        auto it = timers_.begin();
        while (it != timers_.end() && !it->second->callback) it = timers_.erase(it);
        if (it == timers_.end() || it->first.first > target) break;
        elapsedMs_ = it->first.first;
        auto entry = it->second;
        timers_.erase(it);
        // The callback is moved out first, so the handle already reads as inactive while it runs
        // and may be destroyed by it.
        auto cb = std::move(entry->callback);
        entry->callback = nullptr;
        if (cb) cb();
    }
    elapsedMs_ = target;
    QCoreApplication::processEvents();
}

int FakeTime::pendingTimers() const {
    int n = 0;
    for (const auto& [key, entry] : timers_)
        if (entry->callback) ++n;
    return n;
}

qint64 FakeTime::nextDueIn() const {
    for (const auto& [key, entry] : timers_)
        if (entry->callback) return key.first - elapsedMs_;
    return -1;
}

void drainEvents() {
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

namespace {

// How long the event loop must have had nothing to dispatch before fake time may move.
constexpr qint64 kQuietMs = 40;
constexpr qint64 kLongestStepMs = 250;

// Dispatches what the event loop has (sockets, timers, posted events) until it has had nothing for
// kQuietMs; false as soon as it dispatched something, or once the wall bound has passed.
bool quietEventLoop(const QElapsedTimer& wall, int wallMs) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < kQuietMs) {
        if (wall.elapsed() > wallMs) return false;
        if (dispatcher ? dispatcher->processEvents(QEventLoop::AllEvents) : false) return false;
        QThread::msleep(1);
    }
    return true;
}

}  // namespace

bool advanceWhenQuiet(FakeTime& time, const std::function<bool()>& done, qint64 budgetMs, int wallMs) {
    QElapsedTimer wall;
    wall.start();
    qint64 advanced = 0;
    while (!done()) {
        if (wall.elapsed() > wallMs) return false;
        if (!quietEventLoop(wall, wallMs)) continue;
        const qint64 next = time.nextDueIn();
        if (next == 0) {
            time.advance(0);
            continue;
        }
        // With the budget spent, only real work (a worker thread, say) can still end the wait.
        if (advanced >= budgetMs) continue;
        // With a budget of 600 and the next timer in 1000 ms, the steps are 250, 250 and 100, with
        // `done` and the event loop checked between them.
        const qint64 step = std::min({next < 0 ? kLongestStepMs : next, kLongestStepMs, budgetMs - advanced});
        time.advance(step);
        advanced += step;
    }
    return true;
}

}  // namespace orvel::test
