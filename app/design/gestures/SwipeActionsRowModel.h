#pragma once

#include <QPointer>

#include "design/gestures/DragDetails.h"
#include "design/gestures/OffsetModel.h"
#include "design/gestures/SwipeGroup.h"

namespace orvel::design {

enum class SwipeSide { Leading, Trailing };

// A list row that reveals action tiles when swiped sideways: leading actions when dragged right,
// trailing actions when dragged left.
class SwipeActionsRowModel : public OffsetModel, public HorizontalDragTarget {
    Q_OBJECT
public:
    static constexpr double kActionWidth = 76.0;
    static constexpr double kFullSwipeFraction = 0.6;
    static constexpr double kOpenFraction = 0.45;
    static constexpr double kEmptySideLimit = 24.0;
    static constexpr double kFullSwipeVelocity = 1600.0;
    static constexpr double kOpenVelocity = 500.0;
    static constexpr double kOpenAgainstVelocity = 300.0;

    explicit SwipeActionsRowModel(QObject* parent = nullptr);
    ~SwipeActionsRowModel() override;

    void setId(const QString& id) { id_ = id; }
    QString id() const { return id_; }
    void setGroup(SwipeGroup* group);
    SwipeGroup* group() const { return group_; }
    void setActionCounts(int leading, int trailing);
    int leadingCount() const { return leading_; }
    int trailingCount() const { return trailing_; }
    bool hasActions() const { return leading_ > 0 || trailing_ > 0; }
    // Rendered width; 360 before the row has been laid out.
    void setWidth(double width);
    double width() const { return width_; }

    // Drawing: the panel of the revealed side and the width of each of its tiles.
    double leadingPanelWidth() const;
    double trailingPanelWidth() const;
    double tileWidth(SwipeSide side, int index) const;
    bool displaced() const;  // the child takes no taps while displaced

    // A tap on a displaced row closes it.
    void tap();
    // Runs an action from its tile.
    void runAction(SwipeSide side, int index);
    void settle(double velocity = 0.0);

    bool canDrag(int direction) const override;
    void onDragStart(const DragStartDetails&) override;
    void onDragUpdate(const DragUpdateDetails& details) override;
    void onDragEnd(const DragEndDetails& details) override;
    void onDragCancel() override { settle(0.0); }

signals:
    void actionTriggered(orvel::design::SwipeSide side, int index);

private:
    int countOn(SwipeSide side) const { return side == SwipeSide::Leading ? leading_ : trailing_; }
    void openTo(double target, double velocity);
    void fullSwipe(SwipeSide side, double velocity);
    void onGroupChanged();

    QString id_;
    QPointer<SwipeGroup> group_;
    QMetaObject::Connection groupConnection_;
    int leading_ = 0, trailing_ = 0;
    double width_ = 360.0;
};

}  // namespace orvel::design
