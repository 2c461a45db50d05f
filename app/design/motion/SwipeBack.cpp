/*
 * Lets a finger or the platform's back gesture drive a route's animation value, where 1 is the
 * page in place and 0 the page gone. Starting sets dragging_, stops the running animation and
 * tells the stack; updates then write the value directly. end() clears dragging_, chooses between
 * pop and return, and hands over to a spring whose callback ends the stack's gesture state.
 */
#include "design/motion/SwipeBack.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "design/motion/PageRoute.h"
#include "design/motion/PageStack.h"

namespace orvel::design {

bool SwipeBackGesture::canStartSwipeBack() const {
    PageStack* stack = route_->stack();
    return stack && route_->kind() == PageRoute::Kind::Page && route_->isCurrent() && !route_->handlesPopItself() &&
           route_->canBePopped() && !stack->userGestureInProgress();
}

// The width is a divisor in update() and end(), so zero, negative and non-finite widths become 1.
void SwipeBackGesture::setWidth(double width) { width_ = std::max(1.0, std::isfinite(width) ? width : 1.0); }

void SwipeBackGesture::onDragStart(const DragStartDetails&) { start(); }
void SwipeBackGesture::onDragUpdate(const DragUpdateDetails& details) { update(details.primaryDelta); }
void SwipeBackGesture::onDragEnd(const DragEndDetails& details) { end(details.primaryVelocity); }
void SwipeBackGesture::onDragCancel() { end(0.0); }

void SwipeBackGesture::start() {
    if (!canStartSwipeBack()) return;
    dragging_ = true;
    route_->controller().stop();
    route_->stack()->didStartUserGesture();
}

void SwipeBackGesture::update(double dx) {
    if (!dragging_ || !route_->isCurrent()) return;
    AnimationController& c = route_->controller();
    // With a width of 400, a move of 100 to the right takes the value from 1.0 to 0.75.
    c.setValue(std::clamp(c.value() - dx / width_, 0.0, 1.0));
}

void SwipeBackGesture::end(double vx, std::optional<bool> forcePop) {
    if (!dragging_) return;
    dragging_ = false;
    AnimationController& c = route_->controller();
    // Without forcePop, a release at rest with the value at 0.6 pops, since 0.4 is above 0.33; at
    // -300 px/s the same release returns.
    const bool pop =
        forcePop ? *forcePop : (vx > kFlingVelocity || (vx > kReturnVelocity && 1.0 - c.value() > kDistanceFraction));
    // The value falls as the finger moves right, hence the sign: 800 px/s over 400 px is -2 widths
    // per second.
    double v = -vx / width_;
    // The spring's callback can come after the stack is destroyed; QPointer is null by then.
    QPointer<PageStack> stack(route_->stack());
    // Cancelled runs end the gesture too, so the navigator never stays in gesture mode.
    auto stopGesture = [stack](bool) {
        if (stack) stack->didStopUserGesture();
    };
    if (pop && route_->isCurrent() && stack) {
        stack->popRoute(route_);
        // A slow release still leaves briskly: -0.5 becomes -1.2, while -2 stays.
        v = std::min(v, kMinLeaveVelocity);
        animateWithSpring(c, 0.0, v, false, kSpringMotion, stopGesture);
    } else {
        animateWithSpring(c, 1.0, v, true, kSpringMotion, stopGesture);
    }
}

bool SwipeBackGesture::backStarted(double progress, bool fromButton) {
    if (fromButton || !canStartSwipeBack()) return false;
    dragging_ = true;
    route_->controller().stop();
    route_->stack()->didStartUserGesture();
    route_->controller().setValue(1.0 - progress);
    return true;
}

void SwipeBackGesture::backProgressed(double progress) {
    if (dragging_ && route_->isCurrent()) route_->controller().setValue(1.0 - progress);
}

}  // namespace orvel::design
