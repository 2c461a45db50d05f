/*
 * Two items that hand horizontal drags on to a swipeable. One drives a receiver set from outside
 * and repeats each step as a signal; the other searches its ancestors for a target that takes the
 * drag's direction and keeps it until the drag ends. Both are the listener of their own
 * recogniser.
 */
#include "design/gestures/DragWrappers.h"

#include <QQmlInfo>

namespace orvel::design {

HorizontalDragWrapper::HorizontalDragWrapper(QQuickItem* parent) : GestureArea(parent) { configure(); }

void HorizontalDragWrapper::setDirection(int direction) {
    // Reduced to a sign, with 0 counting as right: -5 becomes -1, 0 becomes 1.
    direction = direction < 0 ? -1 : 1;
    if (direction == direction_) return;
    direction_ = direction;
    configure();
    emit directionChanged();
}

void HorizontalDragWrapper::setCanStart(std::function<bool()> canStart) {
    canStart_ = std::move(canStart);
    // The options hold a copy of canStart_, so a change reaches the recogniser only through
    // configure().
    configure();
}

void HorizontalDragWrapper::setReceiver(QQuickItem* receiver) {
    if (receiver == receiver_) return;
    // An unsuitable receiver is still stored; receiverTarget() then gives null and only the
    // signals go out.
    if (receiver && !dynamic_cast<HorizontalDragTargetProvider*>(receiver))
        qmlWarning(this) << "receiver " << receiver->metaObject()->className() << " is not a swipeable";
    receiver_ = receiver;
    emit receiverChanged();
}

HorizontalDragTarget* HorizontalDragWrapper::receiverTarget() const {
    auto* provider = dynamic_cast<HorizontalDragTargetProvider*>(receiver_.data());
    return provider ? provider->horizontalDragTarget() : nullptr;
}

void HorizontalDragWrapper::onDragStart(const DragStartDetails& d) {
    if (auto* t = receiverTarget()) t->onDragStart(d);
    // The target gets the scene position, the signal this item's own coordinates.
    emit started(mapFromScene(d.position));
}

void HorizontalDragWrapper::onDragUpdate(const DragUpdateDetails& d) {
    if (auto* t = receiverTarget()) t->onDragUpdate(d);
    emit updated(d.primaryDelta);
}

void HorizontalDragWrapper::onDragEnd(const DragEndDetails& d) {
    if (auto* t = receiverTarget()) t->onDragEnd(d);
    emit ended(d.primaryVelocity);
}

void HorizontalDragWrapper::onDragCancel() {
    if (auto* t = receiverTarget()) t->onDragCancel();
    emit canceled();
}

void HorizontalDragWrapper::configure() {
    setRecognizer({DragAxis::Horizontal, direction_, kDefaultDragSlop, canStart_}, this);
}

DragWrapper::DragWrapper(QQuickItem* parent) : GestureArea(parent) {
    // A drag that no enclosing swipeable takes stays with the content (a text selection).
    auto taken = [this] {
        QQuickItem* owner = nullptr;
        // Asked only once the slop is passed, so the sign is settled: a movement of -14 looks for
        // a target that goes left.
        return findTarget(recognizer()->movement() >= 0 ? 1 : -1, &owner) != nullptr;
    };
    setRecognizer({DragAxis::Horizontal, 0, kDefaultDragSlop, taken}, this);
}

// The nearest ancestor wins, but one that refuses this direction is passed over for an outer one.
HorizontalDragTarget* DragWrapper::findTarget(int direction, QQuickItem** owner) const {
    for (QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        auto* provider = dynamic_cast<HorizontalDragTargetProvider*>(item);
        if (!provider) continue;
        HorizontalDragTarget* target = provider->horizontalDragTarget();
        if (target && target->canDrag(direction)) {
            *owner = item;
            return target;
        }
    }
    return nullptr;
}

void DragWrapper::onDragStart(const DragStartDetails& d) {
    target_ = nullptr;
    // The start carries no direction, so it is held until the first update, whose delta covers the
    // whole movement since the press.
    pendingStart_ = d;
}

void DragWrapper::onDragUpdate(const DragUpdateDetails& d) {
    if (!target_ && pendingStart_) {
        const int direction = d.primaryDelta >= 0 ? 1 : -1;
        QQuickItem* owner = nullptr;
        target_ = findTarget(direction, &owner);
        targetItem_ = owner;
        const DragStartDetails start = *pendingStart_;
        // Cleared even when no target was found, so later updates do not search again.
        pendingStart_.reset();
        if (auto* t = liveTarget()) t->onDragStart(start);
    }
    if (auto* t = liveTarget()) t->onDragUpdate(d);
}

void DragWrapper::onDragEnd(const DragEndDetails& d) {
    if (auto* t = liveTarget()) t->onDragEnd(d);
    target_ = nullptr;
    pendingStart_.reset();
}

void DragWrapper::onDragCancel() {
    if (auto* t = liveTarget()) t->onDragCancel();
    target_ = nullptr;
    pendingStart_.reset();
}

}  // namespace orvel::design
