/*
 * Decides whether the mascot's time runs. Each setter stores one condition and calls update, which
 * starts the ticker when all of them allow it, or else stops it and returns to the still time.
 */
#include "design/swan/MascotClock.h"

namespace orvel::design {

MascotClock::MascotClock(TickerFactory tickers, QObject* parent) : QObject(parent), tickers_(std::move(tickers)) {}

MascotClock::~MascotClock() = default;

void MascotClock::setMode(OrvelSwanMode mode) {
    mode_ = mode;
    update();
}

void MascotClock::setScopeLive(bool live) {
    scopeLive_ = live;
    update();
}

void MascotClock::setReducedMotion(bool reduced) {
    reduced_ = reduced;
    update();
}

void MascotClock::setTickersEnabled(bool enabled) {
    tickersEnabled_ = enabled;
    update();
}

void MascotClock::update() {
    const bool allowed = mode_ != OrvelSwanMode::still && scopeLive_ && !reduced_ && tickersEnabled_;
    if (allowed) {
        // The ticker is made on first need and kept for later starts. It reports microseconds:
        // 1,500,000 becomes 1.5 s.
        if (!ticker_) ticker_ = tickers_([this](qint64 e) { setTime(double(e) / 1'000'000); });
        if (!ticker_->isActive()) ticker_->start();
    } else {
        if (ticker_) ticker_->stop();
        setTime(kStillTime);
    }
}

void MascotClock::setTime(double t) {
    // Repeated updates while at rest emit nothing.
    if (t == time_) return;
    time_ = t;
    emit timeChanged(time_);
}

}  // namespace orvel::design
