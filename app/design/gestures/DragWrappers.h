#pragma once

#include <optional>

#include "design/gestures/DragDetails.h"
#include "design/gestures/GestureArea.h"

namespace orvel::design {

// Claims horizontal drags in one direction only (+1 right, -1 left); drags the other way are left to
// other recognisers, for example an inner list or an enclosing swipeable. Each drag it claims is
// reported through its signals and, when `receiver` is a swipeable, handed to that swipeable's state.
class HorizontalDragWrapper : public GestureArea, private DragListener {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int direction READ direction WRITE setDirection NOTIFY directionChanged)
    Q_PROPERTY(QQuickItem* receiver READ receiver WRITE setReceiver NOTIFY receiverChanged)
public:
    explicit HorizontalDragWrapper(QQuickItem* parent = nullptr);

    int direction() const { return direction_; }
    void setDirection(int direction);
    void setCanStart(std::function<bool()> canStart);
    QQuickItem* receiver() const { return receiver_; }
    void setReceiver(QQuickItem* receiver);

signals:
    void directionChanged();
    void receiverChanged();
    void started(QPointF position);
    void updated(double delta);
    void ended(double velocity);
    void canceled();

private:
    void configure();
    void onDragStart(const DragStartDetails& d) override;
    void onDragUpdate(const DragUpdateDetails& d) override;
    void onDragEnd(const DragEndDetails& d) override;
    void onDragCancel() override;
    HorizontalDragTarget* receiverTarget() const;

    int direction_ = 1;
    std::function<bool()> canStart_;
    QPointer<QQuickItem> receiver_;
};

// Claims horizontal drags that start on content with its own tap handling (a message with links) and
// hands each to the nearest enclosing swipeable that takes a drag in its first direction of movement.
// A drag that nobody takes is not claimed and stays with the content.
class DragWrapper : public GestureArea, private DragListener {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DragWrapper(QQuickItem* parent = nullptr);
    bool takesKeptGrab() const override { return true; }

private:
    void onDragStart(const DragStartDetails& d) override;
    void onDragUpdate(const DragUpdateDetails& d) override;
    void onDragEnd(const DragEndDetails& d) override;
    void onDragCancel() override;
    HorizontalDragTarget* findTarget(int direction, QQuickItem** owner) const;
    HorizontalDragTarget* liveTarget() const { return targetItem_ ? target_ : nullptr; }

    HorizontalDragTarget* target_ = nullptr;
    QPointer<QQuickItem> targetItem_;
    std::optional<DragStartDetails> pendingStart_;
};

}  // namespace orvel::design
