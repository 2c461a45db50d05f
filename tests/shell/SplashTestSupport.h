#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "shell/splash/SplashDance.h"
#include "shell/splash/SplashSettings.h"
#include "design/motion/Ticker.h"
#include "support/QtPrinters.h"

namespace orvel::test {

// Splash settings in memory, counting the writes.
class FakeSplashSettings : public SplashSettings {
public:
    bool seen = false;
    bool haptics = true;
    bool live = true;
    int seenWrites = 0;

    bool splashSeen() const override { return seen; }
    bool splashHaptics() const override { return haptics; }
    bool liveBackground() const override { return live; }
    void markSplashSeen() override {
        seen = true;
        ++seenWrites;
    }
};

// Records every dance call as text, in order.
class RecordingDance : public SplashDance {
public:
    QStringList calls;
    void play(OrvelDance dance, bool splashSeen) override {
        calls << danceText(dance) + (splashSeen ? " seen" : " first");
    }
    void cue(int position) override { calls << QStringLiteral("cue %1").arg(position); }
    void stop() override { calls << QStringLiteral("stop"); }
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& c : calls) n += c.startsWith(prefix);
        return n;
    }
};

// A ticker driven by hand: frame(n) delivers the n-th frame of a 60 Hz clock.
class ManualTicker : public design::Ticker {
public:
    explicit ManualTicker(TickFn fn) : fn_(std::move(fn)) {}
    void start() override {
        active_ = true;
        ++starts;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void deliver(qint64 elapsedMicros) {
        if (active_) fn_(elapsedMicros);
    }
    int starts = 0;

private:
    TickFn fn_;
    bool active_ = false;
};

// Hands out manual tickers and remembers the last one.
struct ManualTickers {
    ManualTicker* last = nullptr;
    design::TickerFactory factory() {
        return [this](design::Ticker::TickFn fn) {
            auto ticker = std::make_unique<ManualTicker>(std::move(fn));
            last = ticker.get();
            return ticker;
        };
    }
};

}  // namespace orvel::test
