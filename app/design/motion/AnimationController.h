#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "design/motion/MotionTime.h"
#include "design/motion/Spring.h"

namespace orvel::design {

enum class AnimationStatus { Dismissed, Forward, Reverse, Completed };

// A value between two bounds driven by simulations on frame ticks.
// A run ends either completed (its simulation finished) or cancelled (stopped, replaced or destroyed);
// its callback learns which.
class AnimationController : public QObject {
    Q_OBJECT
public:
    using RunCallback = std::function<void(bool completed)>;

    explicit AnimationController(double lower = 0.0, double upper = 1.0, double value = 0.0, QObject* parent = nullptr);
    ~AnimationController() override;

    double value() const { return value_; }
    double lowerBound() const { return lower_; }
    double upperBound() const { return upper_; }
    AnimationStatus status() const { return status_; }
    bool isAnimating() const { return sim_ != nullptr; }
    // Velocity of the running simulation in units per second; 0 when idle.
    double velocity() const;

    // Stops any run (cancelling it) and jumps to `value` (clamped).
    void setValue(double value);
    // Stops the running simulation; its callback is told it was cancelled.
    void stop();

    // Runs `sim` with the status forward or reverse.
    void animateWith(std::shared_ptr<Simulation> sim, RunCallback done = {});
    void animateBackWith(std::shared_ptr<Simulation> sim, RunCallback done = {});
    // Moves linearly to `target` over `durationMs`.
    void animateTo(double target, qint64 durationMs, RunCallback done = {});

signals:
    void valueChanged(double value);
    void statusChanged(orvel::design::AnimationStatus status);

private:
    void start(std::shared_ptr<Simulation> sim, bool forward, RunCallback done);
    void tick();
    void scheduleTick();
    void finish(bool completed);
    void setInternal(double v);
    void setStatus(AnimationStatus s);

    double lower_, upper_, value_;
    AnimationStatus status_;
    bool forward_ = true;
    std::shared_ptr<Simulation> sim_;
    RunCallback done_;
    qint64 startedMs_ = 0;
    std::unique_ptr<TimerHandle> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Springs `controller` to `target` from `velocity` (controller units per second). With `settle`, a run
// that completes within tolerance but not exactly on target is snapped to it. `done` receives whether
// the run completed; it is also called when the run is cancelled.
void animateWithSpring(AnimationController& controller, double target, double velocity = 0.0, bool settle = true,
                       SpringDescription spring = kSpringMotion, AnimationController::RunCallback done = {});

}  // namespace orvel::design
