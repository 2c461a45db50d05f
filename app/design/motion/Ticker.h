#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace orvel::design {

// Calls back once per frame with the time elapsed since it was last started.
class Ticker {
public:
    using TickFn = std::function<void(qint64 elapsedMicros)>;
    virtual ~Ticker() = default;
    // Starts counting from 0 again.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using TickerFactory = std::function<std::unique_ptr<Ticker>(Ticker::TickFn)>;

// Tickers driven by the application's animation clock (the frame clock under Qt Quick). A running one
// keeps the window drawing a frame every refresh, whether or not anything changed.
TickerFactory frameTickers();

// Tickers that call back every `intervalMs` on the kit's timers (MotionTime), elapsed time from its
// clock, all of one interval on one shared timer: for slow motion whose rate is capped anyway, so the
// window draws one frame per step for all of them and none between.
TickerFactory steppedTickers(qint64 intervalMs);

}  // namespace orvel::design
