#pragma once

#include <QObject>
#include <memory>

#include "design/motion/Ticker.h"

namespace orvel::design {

// The backdrop's time: runs only while the scene is live, the application is active, motion is not
// reduced and tickers are enabled; moves at most 20 times a second; keeps its value across pauses so
// the scene continues from the same moment.
class SceneClock : public QObject {
    Q_OBJECT

public:
    explicit SceneClock(TickerFactory tickers = frameTickers(), QObject* parent = nullptr);
    ~SceneClock() override;

    double time() const { return time_; }
    bool running() const { return ticker_ && ticker_->isActive(); }

    void setLive(bool live);
    void setResumed(bool resumed);
    void setReducedMotion(bool reduced);
    void setTickersEnabled(bool enabled);
    // Re-evaluates whether the ticker runs; also called by every setter above.
    void update();

signals:
    void timeChanged(double seconds);

private:
    void tick(qint64 elapsedMicros);

    TickerFactory tickers_;
    std::unique_ptr<Ticker> ticker_;
    bool live_ = false;
    bool resumed_ = true;
    bool reduced_ = false;
    bool tickersEnabled_ = true;
    qint64 lastTick_ = 0;
    qint64 offset_ = 0;
    double time_ = 0;
};

}  // namespace orvel::design
