/*
 * Keeps a pausable scene time: every setter stores its flag and calls update(), which starts or
 * stops the ticker that feeds tick().
 */
#include "design/backdrop/SceneClock.h"

#include <cmath>

namespace orvel::design {

SceneClock::SceneClock(TickerFactory tickers, QObject* parent) : QObject(parent), tickers_(std::move(tickers)) {}

SceneClock::~SceneClock() = default;

void SceneClock::setLive(bool live) {
    live_ = live;
    update();
}

void SceneClock::setResumed(bool resumed) {
    resumed_ = resumed;
    update();
}

void SceneClock::setReducedMotion(bool reduced) {
    reduced_ = reduced;
    update();
}

void SceneClock::setTickersEnabled(bool enabled) {
    tickersEnabled_ = enabled;
    update();
}

void SceneClock::update() {
    const bool mayRun = live_ && resumed_ && !reduced_ && tickersEnabled_;
    const bool active = ticker_ && ticker_->isActive();
    if (mayRun && !active) {
        if (!ticker_) ticker_ = tickers_([this](qint64 e) { tick(e); });
        // Elapsed time is counted from each start, so the time so far becomes the offset: paused
        // at 2.5 s, a tick at 100'000 gives 2.6 s.
        offset_ = std::llround(time_ * 1'000'000);
        lastTick_ = 0;
        ticker_->start();
    } else if (!mayRun && active) {
        ticker_->stop();
    }
}

void SceneClock::tick(qint64 e) {
    // At 60 frames a second, ticks at 16'667 and 33'334 are dropped and 50'001 passes.
    if (e - lastTick_ <= 49'999) return;
    lastTick_ = e;
    time_ = double(e + offset_) / 1'000'000;
    emit timeChanged(time_);
}

}  // namespace orvel::design
