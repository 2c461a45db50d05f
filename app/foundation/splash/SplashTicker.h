#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace orvel {

// Calls back once per frame with the microseconds elapsed since it was started.
class SplashTicker {
public:
    using TickFn = std::function<void(qint64 elapsedMicros)>;
    virtual ~SplashTicker() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using SplashTickerFactory = std::function<std::unique_ptr<SplashTicker>(SplashTicker::TickFn)>;

}  // namespace orvel
