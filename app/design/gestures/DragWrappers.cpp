#include "design/gestures/DragWrappers.h"

namespace orvel::design {

HorizontalDragWrapper::HorizontalDragWrapper(QQuickItem* parent) : GestureArea(parent) { configure(); }

void HorizontalDragWrapper::setDirection(int direction) {
    direction = direction < 0 ? -1 : 1;
    if (direction == direction_) return;
    direction_ = direction;
    configure();
    emit directionChanged();
}

void HorizontalDragWrapper::setCanStart(std::function<bool()> canStart) {
    canStart_ = std::move(canStart);
    configure();
}

void HorizontalDragWrapper::configure() {
    setRecognizer({DragAxis::Horizontal, direction_, kDefaultDragSlop, canStart_}, this);
}

DragWrapper::DragWrapper(QQuickItem* parent) : GestureArea(parent) {
    setRecognizer({DragAxis::Horizontal, 0, kDefaultDragSlop, {}}, this);
}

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
    pendingStart_ = d;
}

void DragWrapper::onDragUpdate(const DragUpdateDetails& d) {
    if (!target_ && pendingStart_) {
        const int direction = d.primaryDelta >= 0 ? 1 : -1;
        QQuickItem* owner = nullptr;
        target_ = findTarget(direction, &owner);
        targetItem_ = owner;
        const DragStartDetails start = *pendingStart_;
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
