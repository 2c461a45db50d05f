/*
 * Holds the state of one stack entry: the stack writes it as a friend, and the view reads it
 * through properties. Being popped, removed or destroyed all lead to finishOnce(), whose flag lets
 * finished go out a single time.
 */
#include "design/motion/PageRoute.h"

#include "design/motion/PageStack.h"

namespace orvel::design {

PageRoute::PageRoute(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      controller_(std::make_unique<AnimationController>(0.0, 1.0, 0.0)),
      swipeBack_(this) {
    values_ = pageTransitionFromCurved(0.0, 0.0);
}

PageRoute::~PageRoute() { finishOnce({}); }

bool PageRoute::isCurrent() const { return stack_ && stack_->currentRoute() == this; }

bool PageRoute::canBePopped() const {
    if (!stack_ || popped_) return false;
    // Walks up from the bottom, where leaving routes do not count: with A popped and B above it, B
    // cannot be popped, but with A live it can.
    for (PageRoute* r : stack_->routes()) {
        if (r == this) return false;  // nothing live below
        if (!r->popped()) return true;
    }
    return false;
}

void PageRoute::setHandlesPopItself(bool value) {
    if (value == handlesPopItself_) return;
    handlesPopItself_ = value;
    emit stateChanged();
}

bool PageRoute::dismiss() { return stack_ && stack_->popRoute(this); }

void PageRoute::setSwipeWidth(double width) {
    const double before = swipeBack_.width();
    swipeBack_.setWidth(width);
    // Compares the width the gesture holds afterwards, not the argument.
    if (swipeBack_.width() != before) emit swipeWidthChanged();
}

void PageRoute::applyTransition(const PageTransitionValues& values) {
    values_ = values;
    emit transitionChanged();
}

void PageRoute::markPopped(const QVariant& result) {
    // Set before the signals, so their handlers already see the route as leaving.
    popped_ = true;
    emit stateChanged();
    finishOnce(result);
}

void PageRoute::finishOnce(const QVariant& result) {
    if (finished_) return;
    finished_ = true;
    emit finished(result);
}

}  // namespace orvel::design
