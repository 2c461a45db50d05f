/*
 * Turns ticker callbacks into a time in seconds. The setters store one condition each and call
 * update(), which starts or stops the ticker. tick() adds offset_ to the elapsed microseconds,
 * which is how time goes on after a pause or a rest.
 */
#include "design/motion/MotionClock.h"

#include <cmath>

#include "design/motion/MotionTime.h"

namespace orvel::design {

MotionClock::MotionClock(Style style, TickerFactory tickers, QObject* parent)
    : QObject(parent), style_(style), tickers_(std::move(tickers)), time_(style.stillTime.value_or(0)) {}

MotionClock::~MotionClock() = default;

void MotionClock::setMayMove(bool mayMove) {
    mayMove_ = mayMove;
    update();
}

void MotionClock::setReducedMotion(bool reduced) {
    reduced_ = reduced;
    update();
}

void MotionClock::setTickersEnabled(bool enabled) {
    tickersEnabled_ = enabled;
    update();
}

void MotionClock::update() {
    const bool mayRun = mayMove_ && !reduced_ && tickersEnabled_;
    const bool active = running();
    if (mayRun && !active) {
        if (!ticker_) ticker_ = tickers_([this](qint64 e) { tick(e); });
        // Without a still time, time_ 2.5 gives offset_ 2500000, so a tick at 500000 shows 3.0.
        offset_ = style_.stillTime ? 0 : std::llround(time_ * 1'000'000);
        lastTick_ = 0;
        ticker_->start();
    } else if (!mayRun) {
        // running() counts a rest as active, so the handle must go for the clock to stand.
        rest_.reset();
        if (ticker_ && ticker_->isActive()) ticker_->stop();
        if (style_.stillTime) setTime(*style_.stillTime);
    }
}

void MotionClock::rest(qint64 ms) {
    if (ms <= 0 || !ticker_ || !ticker_->isActive()) return;
    ticker_->stop();
    const qint64 wake = std::llround(time_ * 1'000'000) + ms * 1000;
    rest_ = motionTime().timers->singleShot(ms, [this, wake]() {
        // Moving the handle out ends resting() now but keeps the handle alive until this callback
        // returns.
        const auto ended = std::move(rest_);
        offset_ = wake;
        lastTick_ = 0;
        ticker_->start();
    });
}

void MotionClock::tick(qint64 e) {
    if (e - lastTick_ < style_.minStepMicros) return;
    lastTick_ = e;
    setTime(double(e + offset_) / 1'000'000);
}

void MotionClock::setTime(double t) {
    if (t == time_) return;
    time_ = t;
    emit timeChanged(time_);
}

}  // namespace orvel::design
