#pragma once

#include <optional>

#include "design/gestures/DragDetails.h"

namespace orvel::design {

class PageRoute;

// Swipe back of one page: the finger moves the route's animation directly, and on release the page
// either leaves (pop) or springs back.
class SwipeBackGesture final : public HorizontalDragTarget {
public:
    static constexpr double kFlingVelocity = 650.0;    // px/s to the right: always pops
    static constexpr double kReturnVelocity = -250.0;  // px/s: faster to the left always returns
    static constexpr double kDistanceFraction = 0.33;  // more than a third dragged away pops
    static constexpr double kMinLeaveVelocity = -1.2;  // page widths per second after a pop

    explicit SwipeBackGesture(PageRoute* route) : route_(route) {}

    bool canStartSwipeBack() const;
    bool dragging() const { return dragging_; }
    // Rendered width of the gesture's area; at least 1.
    void setWidth(double width);
    double width() const { return width_; }

    // Horizontal drag target.
    bool canDrag(int direction) const override { return direction > 0 && canStartSwipeBack(); }
    void onDragStart(const DragStartDetails& details) override;
    void onDragUpdate(const DragUpdateDetails& details) override;
    void onDragEnd(const DragEndDetails& details) override;
    void onDragCancel() override;

    void start();
    void update(double dx);
    void end(double vx, std::optional<bool> forcePop = std::nullopt);

    // The platform's predictive back gesture; `progress` is 0 at rest, 1 fully back.
    bool backStarted(double progress, bool fromButton);
    void backProgressed(double progress);
    void backCommitted() { end(1000.0, true); }
    void backCancelled() { end(0.0, false); }

private:
    PageRoute* route_;
    bool dragging_ = false;
    double width_ = 1.0;
};

}  // namespace orvel::design
