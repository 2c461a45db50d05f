#include "support/FakeTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace orvel::test {

class FakeTime::Handle : public TimerHandle {
public:
    explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override {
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
    timers_.emplace(std::make_pair(elapsedMs_ + std::max<qint64>(0, delayMs), sequence_++), entry);
    return std::make_unique<Handle>(entry);
}

void FakeTime::advance(qint64 ms) {
    const qint64 target = elapsedMs_ + ms;
    while (true) {
        QCoreApplication::processEvents();
        auto it = timers_.begin();
        while (it != timers_.end() && !it->second->callback) it = timers_.erase(it);
        if (it == timers_.end() || it->first.first > target) break;
        elapsedMs_ = it->first.first;
        auto entry = it->second;
        timers_.erase(it);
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

}  // namespace orvel::test
