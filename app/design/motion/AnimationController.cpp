/*
 * Runs a value along a simulation, one single-shot timer per frame. start cancels the previous
 * run, publishes the first value and schedules tick, which reschedules itself until the simulation
 * is done; finish then clears the run and calls its callback. Signals and callbacks may re-enter
 * the controller or destroy it, so the code checks alive_ and sim_ again after emitting.
 */
#include "design/motion/AnimationController.h"

#include <QPointer>
#include <algorithm>

namespace orvel::design {

AnimationController::AnimationController(double lower, double upper, double value, QObject* parent)
    : QObject(parent), lower_(lower), upper_(upper), value_(std::clamp(value, lower, upper)) {
    // Any start below the upper bound counts as Dismissed, even one in mid-range.
    status_ = value_ == upper_ && value_ != lower_ ? AnimationStatus::Completed : AnimationStatus::Dismissed;
}

AnimationController::~AnimationController() {
    *alive_ = false;
    timer_.reset();
    // Destruction cancels the run, so its callback still hears false. The alive flag is already
    // down by then, which tells a start, tick or finish further up the stack to leave the members
    // alone.
    if (auto done = std::move(done_)) {
        sim_.reset();
        done(false);
    }
}

double AnimationController::velocity() const {
    if (!sim_) return 0;
    const double t = (motionTime().clock->monotonicMs() - startedMs_) / 1000.0;
    return sim_->dx(t);
}

void AnimationController::setValue(double value) {
    stop();
    setInternal(value);
    if (value_ == lower_)
        setStatus(AnimationStatus::Dismissed);
    else if (value_ == upper_)
        setStatus(AnimationStatus::Completed);
    else
        setStatus(forward_ ? AnimationStatus::Forward : AnimationStatus::Reverse);
}

void AnimationController::stop() {
    if (sim_) finish(false);
}

void AnimationController::animateWith(std::shared_ptr<Simulation> sim, RunCallback done) {
    start(std::move(sim), true, std::move(done));
}

void AnimationController::animateBackWith(std::shared_ptr<Simulation> sim, RunCallback done) {
    start(std::move(sim), false, std::move(done));
}

// With bounds 0 and 1, going from 0.75 to 1 with a duration of 200 ms takes 50 ms.
void AnimationController::animateTo(double target, qint64 durationMs, RunCallback done) {
    target = std::clamp(target, lower_, upper_);
    const double span = upper_ - lower_;
    // The duration covers the whole range; shorter distances take proportionally less time.
    const double seconds = span > 0 ? durationMs / 1000.0 * std::abs(target - value_) / span : 0.0;
    // Already there: the run ends at once, reporting the end it sits at.
    const bool forward = target != value_ ? target > value_ : target != lower_;
    start(std::make_shared<LinearSimulation>(value_, target, seconds), forward, std::move(done));
}

void AnimationController::start(std::shared_ptr<Simulation> sim, bool forward, RunCallback done) {
    // Comes first so that the old run's callback hears of its cancellation before done_ is
    // replaced.
    stop();
    forward_ = forward;
    sim_ = std::move(sim);
    done_ = std::move(done);
    startedMs_ = motionTime().clock->monotonicMs();
    // This copy of the shared flag outlives the controller, so it can still be read if a listener
    // deletes it during an emit. A listener may also stop the run, which leaves sim_ null.
    auto alive = alive_;
    setStatus(forward ? AnimationStatus::Forward : AnimationStatus::Reverse);
    if (!*alive || !sim_) return;
    setInternal(sim_->x(0));
    if (!*alive || !sim_) return;
    // A run with no distance or time completes here, so its callback can fire before start
    // returns.
    if (sim_->isDone(0)) {
        finish(true);
        return;
    }
    scheduleTick();
}

void AnimationController::scheduleTick() {
    QPointer<AnimationController> self(this);
    timer_ = motionTime().timers->singleShot(kFrameIntervalMs, [self]() {
        if (self) self->tick();
    });
}

void AnimationController::tick() {
    if (!sim_) return;
    auto alive = alive_;
    // Holds the simulation and identifies this run. If a valueChanged listener starts another one,
    // sim_ differs and this tick ends, as the new run schedules its own.
    auto sim = sim_;
    // Progress follows the clock, not a frame count, so a late tick skips ahead instead of slowing
    // the run.
    const double t = (motionTime().clock->monotonicMs() - startedMs_) / 1000.0;
    setInternal(sim->x(t));
    if (!*alive || sim_ != sim) return;
    if (sim->isDone(t)) {
        finish(true);
        return;
    }
    scheduleTick();
}

void AnimationController::finish(bool completed) {
    timer_.reset();
    sim_.reset();
    // Moved out, with sim_ already cleared, so the callback can start a new run without its state
    // being wiped here.
    auto done = std::move(done_);
    done_ = nullptr;
    auto alive = alive_;
    // A cancelled run keeps the status it had.
    if (completed) setStatus(forward_ ? AnimationStatus::Completed : AnimationStatus::Dismissed);
    if (done && *alive) done(completed);
}

void AnimationController::setInternal(double v) {
    // Simulations may overshoot, as springs do; listeners see just the clamped value.
    v = std::clamp(v, lower_, upper_);
    if (v == value_) return;
    value_ = v;
    emit valueChanged(value_);
}

void AnimationController::setStatus(AnimationStatus s) {
    if (s == status_) return;
    status_ = s;
    emit statusChanged(s);
}

void animateWithSpring(AnimationController& controller, double target, double velocity, bool settle,
                       SpringDescription spring, AnimationController::RunCallback done) {
    auto sim = std::make_shared<SpringSimulation>(spring, controller.value(), target, velocity, kSettleTolerance);
    QPointer<AnimationController> guard(&controller);
    auto finished = [guard, target, settle, done = std::move(done)](bool completed) {
        // Only a run that ran to its end is snapped: a run stopped by a new gesture keeps the value
        // where the gesture caught it.
        if (settle && completed && guard && guard->value() != target && !guard->isAnimating()) guard->setValue(target);
        if (done) done(completed);
    };
    if (target >= controller.value()) {
        controller.animateWith(std::move(sim), std::move(finished));
    } else {
        controller.stop();
        controller.animateBackWith(std::move(sim), std::move(finished));
    }
}

}  // namespace orvel::design
