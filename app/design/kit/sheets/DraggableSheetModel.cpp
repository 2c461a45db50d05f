/*
 * Decides when a pointer's movement becomes a sheet drag, moves the offset with it, and on release
 * either asks for the route to be popped or springs back to 0. One pointer is tracked from
 * pointerDown until pointerUp or pointerCancel, and calls with another id change nothing.
 */
#include "design/kit/sheets/DraggableSheetModel.h"

#include <QPointer>
#include <cmath>

namespace orvel::design {

void DraggableSheetModel::setHeight(double height) {
    // Zero, negative and non-finite heights become 400, and 0.3 becomes 1, so release can divide
    // by it.
    height_ = std::isfinite(height) && height > 0 ? std::max(1.0, height) : 400.0;
}

void DraggableSheetModel::setDragging(bool value) {
    if (value == dragging_) return;
    dragging_ = value;
    emit draggingChanged();
}

bool DraggableSheetModel::pointerDown(int id, qint64 timeMs, QPointF position) {
    if (pointer_ || closing_) return dragging_;
    pointer_ = id;
    sumDx_ = sumDy_ = 0;
    stopOffset();
    tracker_.reset();
    tracker_.addSample(timeMs, position);
    if (std::abs(offset()) > kMovingThreshold) setDragging(true);  // caught while still moving
    return dragging_;
}

bool DraggableSheetModel::pointerMove(int id, qint64 timeMs, QPointF position, QPointF delta) {
    if (!pointer_ || *pointer_ != id) return dragging_;
    tracker_.addSample(timeMs, position);
    sumDx_ += delta.x();
    sumDy_ += delta.y();
    if (!dragging_) {
        // A total of 5 across and 18 down starts the drag; 20 across and 18 down does not. The
        // starting move then shifts the sheet by its own delta, not by the whole 18.
        if (atTop_ && delta.y() > 0 && std::abs(sumDy_) >= std::abs(sumDx_) && std::abs(sumDy_) >= kStartDistance)
            setDragging(true);
        else
            return false;
    }
    if (offset() > 0 || delta.y() > 0)
        setOffset(offset() + delta.y());
    else
        setOffset(offset() + delta.y() / kLiftResistance);
    return true;
}

void DraggableSheetModel::pointerUp(int id, qint64 timeMs) {
    if (!pointer_ || *pointer_ != id) return;
    pointer_.reset();
    if (!dragging_) return;
    release(tracker_.releaseVelocity(timeMs).y());
}

void DraggableSheetModel::pointerCancel(int id) {
    if (!pointer_ || *pointer_ != id) return;
    pointer_.reset();
    if (!dragging_) return;
    release(0.0);
}

void DraggableSheetModel::release(double v) {
    setDragging(false);
    const double off = offset();
    // At height 400, an offset of 140 (0.35) closes when released at rest, but not at -300. At 700
    // any positive offset closes.
    if (off > 0 && (v > kFlingVelocity || (v > kReturnVelocity && off / height_ > kCloseFraction))) {
        // Set before the callback so that no new pointer is accepted meanwhile, and kept after a
        // successful pop. The callback may destroy this model, hence the check before touching
        // members.
        closing_ = true;
        QPointer<DraggableSheetModel> self(this);
        const bool popped = maybePop_ && maybePop_();
        if (!self || popped) return;
        closing_ = false;
    }
    settle(v);
}

void DraggableSheetModel::settle(double velocity) { springOffset(0.0, velocity, kSpringMotion); }

}  // namespace orvel::design
