/*
 * Provides two kinds of ticker behind one interface. A frame ticker wraps an endless Qt animation,
 * which the animation driver advances. A stepped ticker joins the Beat for its interval, whose
 * one-shot timer is armed again on each beat and which then ticks its members in turn. The first
 * member to join starts the timer, and the last to leave drops it.
 */
#include "design/motion/Ticker.h"

#include <QAbstractAnimation>
#include <algorithm>
#include <map>
#include <vector>

#include "design/motion/MotionTime.h"

namespace orvel::design {

namespace {

// An endless animation: the animation driver advances it once per frame.
class FrameAnimation : public QAbstractAnimation {
public:
    explicit FrameAnimation(Ticker::TickFn fn) : fn_(std::move(fn)) {}
    // A duration of -1 means undefined to Qt, so the animation runs until it is stopped.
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
        // Starting a running QAbstractAnimation does nothing, so it is stopped first to make the
        // elapsed time count from 0 again.
        animation_.stop();
        animation_.start();
    }
    void stop() override { animation_.stop(); }
    bool isActive() const override { return animation_.state() == QAbstractAnimation::Running; }

private:
    FrameAnimation animation_;
};

class SteppedTicker;

// One timer per interval for every stepped ticker: figures that move together share each frame.
class Beat {
public:
    static Beat& of(qint64 intervalMs) {
        static std::map<qint64, Beat> beats;
        // An existing Beat is returned as it is. Map nodes do not move when others are added, so
        // the references held by tickers and the `this` held by the timer stay valid.
        return beats.try_emplace(intervalMs, intervalMs).first->second;
    }
    explicit Beat(qint64 intervalMs) : intervalMs_(intervalMs) {}

    void join(SteppedTicker* ticker) {
        members_.push_back(ticker);
        if (!timer_ || !timer_->isActive()) schedule();
    }
    void leave(SteppedTicker* ticker) {
        std::erase(members_, ticker);
        if (members_.empty()) timer_.reset();
    }

private:
    void schedule() {
        timer_ = motionTime().timers->singleShot(intervalMs_, [this]() { beat(); });
    }
    void beat();

    qint64 intervalMs_;
    std::vector<SteppedTicker*> members_;
    std::unique_ptr<TimerHandle> timer_;
};

class SteppedTicker : public Ticker {
public:
    SteppedTicker(TickFn fn, qint64 intervalMs) : fn_(std::move(fn)), beat_(Beat::of(intervalMs)) {}
    // Leaving the beat here keeps it from holding a pointer to a destroyed ticker.
    ~SteppedTicker() override { stop(); }
    void start() override {
        startedMs_ = motionTime().clock->monotonicMs();
        // A restart while active resets the elapsed time but must not join twice, or the ticker
        // would be called twice per beat.
        if (!active_) beat_.join(this);
        active_ = true;
    }
    void stop() override {
        if (active_) beat_.leave(this);
        active_ = false;
    }
    bool isActive() const override { return active_; }
    void tick() {
        if (fn_) fn_((motionTime().clock->monotonicMs() - startedMs_) * 1000);
    }

private:
    TickFn fn_;
    Beat& beat_;
    qint64 startedMs_ = 0;
    bool active_ = false;
};

void Beat::beat() {
    // Armed before the ticks, so a ticker that joins during one finds the timer already set.
    schedule();
    // A tick may stop or start tickers: each one that is still a member when its turn comes ticks.
    const std::vector<SteppedTicker*> members = members_;
    for (SteppedTicker* ticker : members)
        if (std::find(members_.begin(), members_.end(), ticker) != members_.end()) ticker->tick();
    if (members_.empty()) timer_.reset();
}

}  // namespace

TickerFactory steppedTickers(qint64 intervalMs) {
    return [intervalMs](Ticker::TickFn fn) { return std::make_unique<SteppedTicker>(std::move(fn), intervalMs); };
}

TickerFactory frameTickers() {
    return [](Ticker::TickFn fn) { return std::make_unique<FrameTicker>(std::move(fn)); };
}

}  // namespace orvel::design
