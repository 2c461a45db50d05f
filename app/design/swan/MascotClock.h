#pragma once

#include <QObject>
#include <memory>

#include "design/motion/Ticker.h"
#include "design/swan/SwanMode.h"

namespace orvel::design {

// The mascot's time: seconds since its ticker started while it may move (a moving mode, a live
// backdrop above it, motion not reduced, tickers enabled); otherwise 5.0, the figure's still moment.
class MascotClock : public QObject {
    Q_OBJECT

public:
    static constexpr double kStillTime = 5.0;

    explicit MascotClock(TickerFactory tickers = frameTickers(), QObject* parent = nullptr);
    ~MascotClock() override;

    double time() const { return time_; }
    bool running() const { return ticker_ && ticker_->isActive(); }

    void setMode(OrvelSwanMode mode);
    // Whether a backdrop encloses the mascot and is live; false when there is none.
    void setScopeLive(bool live);
    void setReducedMotion(bool reduced);
    void setTickersEnabled(bool enabled);
    void update();

signals:
    void timeChanged(double seconds);

private:
    void setTime(double t);

    TickerFactory tickers_;
    std::unique_ptr<Ticker> ticker_;
    OrvelSwanMode mode_ = OrvelSwanMode::still;
    bool scopeLive_ = false;
    bool reduced_ = false;
    bool tickersEnabled_ = true;
    double time_ = kStillTime;
};

}  // namespace orvel::design
