#pragma once

#include <QPointF>
#include <functional>

#include "design/gestures/DragDetails.h"
#include "design/gestures/VelocityTracker.h"

namespace orvel::design {

enum class DragAxis { Horizontal, Vertical };

// Platform drag slop used when no other is given (logical pixels along the drag axis).
inline constexpr double kDefaultDragSlop = 10.0;

// Follows one pointer and decides whether its movement is a drag along one axis. Movement is summed
// from the moment the pointer goes down; with a direction (+1 or -1) the drag is claimed only while
// that sum points the same way, so drags the other way are left to other recognisers. Once accepted,
// the start is reported where the pointer went down and the movement so far as the first update.
class DragRecognizer {
public:
    struct Options {
        DragAxis axis = DragAxis::Horizontal;
        int direction = 0;  // 0: either way
        double slop = kDefaultDragSlop;
        std::function<bool()> canStart;  // optional
    };
    enum class State { Idle, Possible, Accepted };

    DragRecognizer(Options options, DragListener* listener);

    void setOptions(Options options) { options_ = std::move(options); }
    const Options& options() const { return options_; }
    State state() const { return state_; }

    void pointerDown(qint64 timeMs, QPointF position);
    // Returns whether the gesture may be accepted now (only while possible).
    bool pointerMove(qint64 timeMs, QPointF position);
    bool wantsToAccept() const;
    // The movement along the axis since the pointer went down.
    double movement() const { return primarySum_; }
    // Claims the gesture: start and the first update go to the listener.
    void accept();
    // Ends an accepted gesture with the release velocity; forgets a possible one.
    void pointerUp(qint64 timeMs);
    // Cancels an accepted gesture; forgets a possible one.
    void cancel();
    // Drops the gesture without telling the listener (another recogniser won).
    void reject();

private:
    double primary(QPointF p) const { return options_.axis == DragAxis::Horizontal ? p.x() : p.y(); }

    Options options_;
    DragListener* listener_;
    State state_ = State::Idle;
    QPointF downPos_, lastPos_;
    qint64 downMs_ = 0, lastMs_ = 0;
    double primarySum_ = 0;
    VelocityTracker tracker_;
};

}  // namespace orvel::design
