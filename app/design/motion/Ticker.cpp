#include "design/motion/Ticker.h"

#include <QAbstractAnimation>

namespace orvel::design {

namespace {

// An endless animation: the animation driver advances it once per frame.
class FrameAnimation : public QAbstractAnimation {
public:
    explicit FrameAnimation(Ticker::TickFn fn) : fn_(std::move(fn)) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int ms) override {
        if (fn_) fn_(qint64(ms) * 1000);
    }

private:
    Ticker::TickFn fn_;
};

class FrameTicker : public Ticker {
public:
    explicit FrameTicker(TickFn fn) : animation_(std::move(fn)) {}
    void start() override {
        animation_.stop();
        animation_.start();
    }
    void stop() override { animation_.stop(); }
    bool isActive() const override { return animation_.state() == QAbstractAnimation::Running; }

private:
    FrameAnimation animation_;
};

}  // namespace

TickerFactory frameTickers() {
    return [](Ticker::TickFn fn) { return std::make_unique<FrameTicker>(std::move(fn)); };
}

}  // namespace orvel::design
