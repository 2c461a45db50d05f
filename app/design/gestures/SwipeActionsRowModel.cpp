/*
 * Keeps the sideways offset of a row and ends each drag in one of three ways: closed, open on a
 * panel of action tiles, or swept fully across, which runs the first action. Positive offsets show
 * the leading side, negative ones the trailing side. Updates move the offset and the armed flag,
 * and the end of the drag picks a spring target. Writing the row's id to the group makes other
 * displaced rows of that group close.
 */
#include "design/gestures/SwipeActionsRowModel.h"

#include <algorithm>
#include <cmath>

#include "design/gestures/Haptics.h"

namespace orvel::design {

SwipeActionsRowModel::SwipeActionsRowModel(QObject* parent) : OffsetModel(-4000.0, 4000.0, parent) {}

// A run still going is cancelled while its callback can reach the whole object.
SwipeActionsRowModel::~SwipeActionsRowModel() {
    disconnect(groupConnection_);
    stopOffset();
}

void SwipeActionsRowModel::setGroup(SwipeGroup* group) {
    if (group == group_) return;
    disconnect(groupConnection_);
    group_ = group;
    if (group_)
        groupConnection_ = connect(group_, &SwipeGroup::openIdChanged, this, &SwipeActionsRowModel::onGroupChanged);
}

void SwipeActionsRowModel::setActionCounts(int leading, int trailing) {
    leading_ = std::max(0, leading);
    trailing_ = std::max(0, trailing);
}

void SwipeActionsRowModel::setWidth(double width) {
    width_ = std::isfinite(width) && width > 0 ? width : 360.0;
    // Panel widths are capped by the row width, so they may change although the offset did not.
    emit offsetChanged();
}

double SwipeActionsRowModel::leadingPanelWidth() const {
    return offset() > 0.5 ? std::min(std::abs(offset()), width_) : 0.0;
}

double SwipeActionsRowModel::trailingPanelWidth() const {
    return offset() < -0.5 ? std::min(std::abs(offset()), width_) : 0.0;
}

double SwipeActionsRowModel::tileWidth(SwipeSide side, int index) const {
    const int n = countOn(side);
    if (index < 0 || index >= n) return 0.0;
    const double panel = side == SwipeSide::Leading ? leadingPanelWidth() : trailingPanelWidth();
    // Once armed, the first tile fills the panel, as it is the action a full swipe runs; otherwise
    // three tiles share a panel of 150 at 50 each.
    if (armed()) return index == 0 ? panel : 0.0;
    return panel / n;
}

bool SwipeActionsRowModel::displaced() const { return std::abs(offset()) > 0.5; }

void SwipeActionsRowModel::tap() {
    if (displaced()) settle(0.0);
}

bool SwipeActionsRowModel::canDrag(int direction) const {
    // A displaced row accepts either direction, so it can be dragged back even towards a side
    // without actions.
    if (offset() != 0.0) return true;
    return direction > 0 ? leading_ > 0 : trailing_ > 0;
}

void SwipeActionsRowModel::onDragStart(const DragStartDetails&) {
    stopOffset();
    setArmed(false);
    if (group_) group_->setOpenId(id_);
}

void SwipeActionsRowModel::onDragUpdate(const DragUpdateDetails& details) {
    const double dx = details.primaryDelta;
    double candidate = offset() + dx;
    // Towards a side without actions the row follows at a sixth of the movement, up to 24: from 0,
    // a delta of 12 moves it by 2.
    if (candidate > 0 && leading_ == 0) candidate = std::min(offset() + dx / 6.0, kEmptySideLimit);
    if (candidate < 0 && trailing_ == 0) candidate = std::max(offset() + dx / 6.0, -kEmptySideLimit);
    setOffset(std::clamp(candidate, -width_, width_));
    const SwipeSide side = offset() >= 0 ? SwipeSide::Leading : SwipeSide::Trailing;
    setArmed(std::abs(offset()) > kFullSwipeFraction * width_ && countOn(side) > 0, true);
}

void SwipeActionsRowModel::onDragEnd(const DragEndDetails& details) {
    const double v = details.primaryVelocity;
    const double off = offset();
    if (off > 0 && leading_ > 0) {
        // Two actions give a = 152: the row opens past 68.4 unless flung back at 300 or more. At
        // width 360 it sweeps across past 216, or past 76 when faster than 1600.
        const double a = leading_ * kActionWidth;
        if (off > kFullSwipeFraction * width_ || (v > kFullSwipeVelocity && off > 0.5 * a))
            return fullSwipe(SwipeSide::Leading, v);
        if ((off > kOpenFraction * a || v > kOpenVelocity) && v > -kOpenAgainstVelocity) return openTo(a, v);
    } else if (off < 0 && trailing_ > 0) {
        const double a = trailing_ * kActionWidth;
        if (-off > kFullSwipeFraction * width_ || (v < -kFullSwipeVelocity && -off > 0.5 * a))
            return fullSwipe(SwipeSide::Trailing, v);
        if ((-off > kOpenFraction * a || v < -kOpenVelocity) && v < kOpenAgainstVelocity) return openTo(-a, v);
    }
    settle(v);
}

void SwipeActionsRowModel::openTo(double target, double velocity) {
    springOffset(target, velocity, kSwipeSpring);
    if (group_) group_->setOpenId(id_);
}

void SwipeActionsRowModel::settle(double velocity) {
    springOffset(0.0, velocity, kSwipeSpring);
    // Only the row's own id is cleared; when another row has just taken the group, its id must
    // stay.
    if (group_ && group_->openId() == id_) group_->setOpenId({});
}

void SwipeActionsRowModel::runAction(SwipeSide side, int index) {
    if (index < 0 || index >= countOn(side)) return;
    haptics().lightImpact();
    settle(0.0);
    emit actionTriggered(side, index);
}

void SwipeActionsRowModel::fullSwipe(SwipeSide side, double velocity) {
    haptics().lightImpact();
    setArmed(false);
    const double target = side == SwipeSide::Leading ? width_ : -width_;
    QPointer<SwipeActionsRowModel> self(this);
    springOffset(target, velocity, kSpringMotion, [self, side](bool completed) {
        // A run that did not complete triggers nothing.
        if (!self || !completed) return;
        emit self->actionTriggered(side, 0);
        // The handler may have deleted the row, for example by removing its list entry, hence the
        // second check.
        if (self) self->settle(0.0);
    });
}

void SwipeActionsRowModel::onGroupChanged() {
    if (group_ && group_->openId() != id_ && offset() != 0.0) settle(0.0);
}

}  // namespace orvel::design
