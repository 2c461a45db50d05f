/*
 * Turns one pointer's presses, moves and releases into drag callbacks. Moves are only summed until
 * wantsToAccept() holds; the caller then settles the gesture with accept() or reject(). After
 * accept(), each non-zero move goes straight to the listener, and every ending returns the state
 * to Idle.
 */
#include "design/gestures/DragRecognizer.h"

#include <cmath>

namespace orvel::design {

DragRecognizer::DragRecognizer(Options options, DragListener* listener)
    : options_(std::move(options)), listener_(listener) {}

void DragRecognizer::pointerDown(qint64 timeMs, QPointF position) {
    // A new press ends an accepted drag first, so the listener gets its cancel before another
    // start.
    if (state_ == State::Accepted) cancel();
    state_ = State::Possible;
    downPos_ = lastPos_ = position;
    downMs_ = lastMs_ = timeMs;
    primarySum_ = 0;
    tracker_.reset();
    tracker_.addSample(timeMs, position);
}

bool DragRecognizer::pointerMove(qint64 timeMs, QPointF position) {
    if (state_ == State::Idle) return false;
    const QPointF delta = position - lastPos_;
    lastPos_ = position;
    lastMs_ = timeMs;
    tracker_.addSample(timeMs, position);
    if (state_ == State::Possible) {
        primarySum_ += primary(delta);
        return wantsToAccept();
    }
    if (delta.isNull()) return false;
    listener_->onDragUpdate({delta, primary(delta), position, timeMs});
    return false;
}

bool DragRecognizer::wantsToAccept() const {
    if (state_ != State::Possible) return false;
    // With direction -1, a sum of -12 gives 12 and passes, while 12 gives -12 and is refused.
    if (options_.direction != 0 && primarySum_ * options_.direction <= 0) return false;
    if (std::abs(primarySum_) <= options_.slop) return false;
    if (options_.canStart && !options_.canStart()) return false;
    return true;
}

void DragRecognizer::accept() {
    if (state_ != State::Possible) return;
    state_ = State::Accepted;
    listener_->onDragStart({downPos_, downMs_});
    // The listener may end the drag from inside onDragStart; no update may follow then.
    if (state_ != State::Accepted) return;
    const QPointF delta = lastPos_ - downPos_;
    if (!delta.isNull()) listener_->onDragUpdate({delta, primary(delta), lastPos_, lastMs_});
}

void DragRecognizer::pointerUp(qint64 timeMs) {
    const bool accepted = state_ == State::Accepted;
    // Set before the callback, so a listener that calls back in finds the gesture over.
    state_ = State::Idle;
    if (!accepted) return;
    const QPointF v = tracker_.releaseVelocity(timeMs);
    listener_->onDragEnd({v, primary(v)});
}

void DragRecognizer::cancel() {
    const bool accepted = state_ == State::Accepted;
    state_ = State::Idle;
    if (accepted) listener_->onDragCancel();
}

void DragRecognizer::reject() { state_ = State::Idle; }

}  // namespace orvel::design
