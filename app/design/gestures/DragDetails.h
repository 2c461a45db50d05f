#pragma once

#include <QPointF>
#include <QtGlobal>

namespace orvel::design {

struct DragStartDetails {
    QPointF position;  // where the pointer went down, in the recogniser's coordinates
    qint64 timeMs = 0;
};

struct DragUpdateDetails {
    QPointF delta;
    double primaryDelta = 0;  // along the recogniser's axis
    QPointF position;
    qint64 timeMs = 0;
};

struct DragEndDetails {
    QPointF velocity;  // logical pixels per second
    double primaryVelocity = 0;
};

// Receives one drag from its start to its end or cancel.
class DragListener {
public:
    virtual ~DragListener() = default;
    virtual void onDragStart(const DragStartDetails& details) = 0;
    virtual void onDragUpdate(const DragUpdateDetails& details) = 0;
    virtual void onDragEnd(const DragEndDetails& details) = 0;
    virtual void onDragCancel() = 0;
};

// A swipeable component that takes horizontal drags handed over by a `DragWrapper`.
class HorizontalDragTarget : public DragListener {
public:
    // Whether a drag whose first movement goes right (+1) or left (-1) is taken.
    virtual bool canDrag(int direction) const = 0;
};

// Implemented by items whose state is a horizontal drag target.
class HorizontalDragTargetProvider {
public:
    virtual ~HorizontalDragTargetProvider() = default;
    virtual HorizontalDragTarget* horizontalDragTarget() = 0;
};

}  // namespace orvel::design
