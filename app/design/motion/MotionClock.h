#pragma once

#include <QObject>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "design/motion/Ticker.h"

namespace orvel::design {

// A moving figure's time: runs only while its owner lets it move, motion is not reduced and tickers
// are enabled. A clock with a still time starts from 0 on each run and shows that time while stopped;
// one without keeps its value across pauses, so the figure continues from the same moment.
class MotionClock : public QObject {
    Q_OBJECT

public:
    struct Style {
        std::optional<double> stillTime;
        qint64 minStepMicros = 0;  // moves at most this often
    };

    explicit MotionClock(Style style, TickerFactory tickers = frameTickers(), QObject* parent = nullptr);
    ~MotionClock() override;

    double time() const { return time_; }
    // Ticking, or resting between two of its changes.
    bool running() const { return (ticker_ && ticker_->isActive()) || resting(); }
    bool resting() const { return rest_ != nullptr; }

    void setMayMove(bool mayMove);
    void setReducedMotion(bool reduced);
    void setTickersEnabled(bool enabled);
    // Re-evaluates whether the ticker runs; also called by every setter above.
    void update();
    // For a figure that knows it shows no change for `ms`: the ticker stops and starts again on the
    // kit's timers that much later, the time going on as if it had ticked meanwhile, so the shared step
    // timer is not woken for it. A stop ends the rest.
    void rest(qint64 ms);

signals:
    void timeChanged(double seconds);

private:
    void tick(qint64 elapsedMicros);
    void setTime(double t);

    Style style_;
    TickerFactory tickers_;
    std::unique_ptr<Ticker> ticker_;
    std::unique_ptr<TimerHandle> rest_;
    bool mayMove_ = false;
    bool reduced_ = false;
    bool tickersEnabled_ = true;
    qint64 lastTick_ = 0;
    qint64 offset_ = 0;
    double time_;
};

}  // namespace orvel::design
