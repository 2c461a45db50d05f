#pragma once

#include "design/gestures/DragDetails.h"
#include "design/gestures/OffsetModel.h"

namespace orvel::design {

// A message dragged to the left to reply to it.
class SwipeToReplyModel : public OffsetModel, public HorizontalDragTarget {
    Q_OBJECT
public:
    static constexpr double kArmOffset = -64.0;
    static constexpr double kMaxOffset = -140.0;
    static constexpr double kFlingVelocity = -900.0;
    static constexpr double kFlingMinOffset = -32.0;

    explicit SwipeToReplyModel(QObject* parent = nullptr) : OffsetModel(-400.0, 400.0, parent) {}

    // Reply cue: its progress p in [0, 1], scale 0.6 + 0.4 p and opacity p.
    double cueProgress() const;

    bool canDrag(int direction) const override { return direction < 0; }
    void onDragStart(const DragStartDetails&) override;
    void onDragUpdate(const DragUpdateDetails& details) override;
    void onDragEnd(const DragEndDetails& details) override;
    void onDragCancel() override;

signals:
    void replied();
};

}  // namespace orvel::design
