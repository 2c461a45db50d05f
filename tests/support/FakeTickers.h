#pragma once

#include <vector>

#include "design/motion/Ticker.h"

namespace orvel::test {

// Tickers that advance only when the test says so. `frame(us)` delivers one frame to every running
// ticker, with the time elapsed since that ticker was started.
class FakeTickers {
public:
    class Handle : public design::Ticker {
    public:
        Handle(FakeTickers* owner, TickFn fn) : owner_(owner), fn_(std::move(fn)) {}
        ~Handle() override { std::erase(owner_->handles_, this); }
        void start() override {
            active_ = true;
            startedAt_ = owner_->now_;
            ++starts_;
        }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }
        int starts() const { return starts_; }
        // One frame at `elapsedMicros` since this ticker started, whatever the shared clock says.
        void deliver(qint64 elapsedMicros) {
            if (active_ && fn_) fn_(elapsedMicros);
        }

    private:
        friend class FakeTickers;
        FakeTickers* owner_;
        TickFn fn_;
        bool active_ = false;
        qint64 startedAt_ = 0;
        int starts_ = 0;
    };

    design::TickerFactory factory() {
        return [this](design::Ticker::TickFn fn) {
            auto handle = std::make_unique<Handle>(this, std::move(fn));
            handles_.push_back(handle.get());
            return handle;
        };
    }

    // Moves the frame clock forward by `micros` and ticks every running ticker.
    void frame(qint64 micros) {
        now_ += micros;
        const auto running = handles_;
        for (Handle* h : running)
            if (h->active_ && h->fn_) h->fn_(now_ - h->startedAt_);
    }
    // Frames at a fixed rate for a span of time.
    void run(double hz, qint64 spanMicros) {
        const qint64 step = qint64(1'000'000 / hz);
        for (qint64 t = 0; t + step <= spanMicros; t += step) frame(step);
    }
    int count() const { return int(handles_.size()); }
    Handle* last() const { return handles_.empty() ? nullptr : handles_.back(); }

private:
    std::vector<Handle*> handles_;
    qint64 now_ = 0;
};

}  // namespace orvel::test
