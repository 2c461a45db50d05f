/*
 * Implements the clock and timer interfaces with Qt's own time sources and hands out one shared
 * instance of each.
 */
#include "core/async/Clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace orvel {
namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { elapsed_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Counts from the construction of the clock, so only differences between two readings mean
    // anything.
    qint64 monotonicMs() const override { return elapsed_.elapsed(); }

private:
    QElapsedTimer elapsed_;
};

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(qint64 delayMs, std::function<void()> callback) : callback_(std::move(callback)) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            // Moved to a local first: a callback that cancels or destroys this handle would
            // otherwise destroy the function still running.
            auto cb = std::move(callback_);
            callback_ = nullptr;
            if (cb) cb();
        });
        // QTimer takes an int, so a negative delay becomes 0 and the longest wait is 2147483647
        // ms, just under 25 days.
        timer_.start(static_cast<int>(std::clamp<qint64>(delayMs, 0, INT32_MAX)));
    }
    void cancel() override {
        timer_.stop();
        callback_ = nullptr;
    }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> callback_;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<TimerHandle> singleShot(qint64 delayMs, std::function<void()> callback) override {
        return std::make_unique<QtTimerHandle>(delayMs, std::move(callback));
    }
};

}  // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

TimerFactory& systemTimers() {
    static QtTimerFactory factory;
    return factory;
}

}  // namespace orvel
