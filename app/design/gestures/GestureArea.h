#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "design/gestures/DragRecognizer.h"

namespace orvel::design {

// Base of the kit's drag-driven items. An area watches the pointer events of its descendants without
// taking them (so taps and links inside keep working) and takes a press itself only when nothing
// inside does. All areas under one pointer form an arena: once every area on the way to the pointer's
// receiver has seen a movement, the innermost area whose recogniser wants the drag wins, takes the
// pointer from the receiver and keeps it; the others forget the gesture. A receiver that already keeps
// its grab (a list that is scrolling) is not robbed.
class GestureArea : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
public:
    explicit GestureArea(QQuickItem* parent = nullptr);
    ~GestureArea() override;

    bool active() const { return active_; }
    void setActive(bool active);
    bool dragging() const { return recognizer_ && recognizer_->state() == DragRecognizer::State::Accepted; }

    DragRecognizer* recognizer() const { return recognizer_.get(); }
    // Whether a drag it wins is taken even from content inside that keeps its grab (a text that
    // selects while the pointer moves); default: no.
    virtual bool takesKeptGrab() const { return false; }
    // Called by the arena.
    void winArena();
    void loseArena();

signals:
    void activeChanged();
    void draggingChanged();

protected:
    // Sets up the recogniser; `listener` receives the drags this area wins.
    void setRecognizer(DragRecognizer::Options options, DragListener* listener);
    // A press inside that the area takes for itself (for example to close an open row); default: none.
    virtual bool claimsPress(QPointF /*position in the area*/) { return false; }
    // The claimed press ended where it started (a tap).
    virtual void claimedTap() {}

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

private:
    // Answers whether the event is consumed.
    bool handle(QQuickItem* receiver, QMouseEvent* event);
    bool seenBefore(const QEvent* event);

    std::unique_ptr<DragRecognizer> recognizer_;
    bool active_ = true;
    bool claimed_ = false;
    bool wasDragging_ = false;
    struct Key {
        const QEvent* event = nullptr;
        int type = 0;
        quint64 timestamp = 0;
        QPointF scene;
    } last_;
};

}  // namespace orvel::design
