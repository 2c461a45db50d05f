/*
 * Wraps the gesture models as Qt Quick items. Each item holds its model and relays the model's
 * signals; the actions row, the viewer and the slide handle also register it as the listener of
 * their drag recogniser, while the reply item sets up none here. Settings and geometry flow down
 * to the model, and results come back as signals or, for the viewer, through the pop and dismiss
 * callbacks.
 */
#include "design/gestures/SwipeItems.h"

#include <QJSEngine>
#include <QPointer>

#include "design/DesignLog.h"
#include "design/motion/NavigatorScope.h"

namespace orvel::design {

// ---- SwipeToReplyArea

SwipeToReplyArea::SwipeToReplyArea(QQuickItem* parent) : QQuickItem(parent) {
    connect(&model_, &OffsetModel::offsetChanged, this, &SwipeToReplyArea::offsetChanged);
    connect(&model_, &OffsetModel::armedChanged, this, &SwipeToReplyArea::armedChanged);
    connect(&model_, &SwipeToReplyModel::replied, this, &SwipeToReplyArea::replied);
}

// ---- SwipeActionsRowArea

SwipeActionsRowArea::SwipeActionsRowArea(QQuickItem* parent) : GestureArea(parent) {
    setRecognizer({DragAxis::Horizontal, 0, kDefaultDragSlop, {}}, &model_);
    // An area starts active, but there are no actions yet; actionsChanged turns it on with the
    // first one.
    setActive(false);
    connect(&model_, &OffsetModel::offsetChanged, this, &SwipeActionsRowArea::offsetChanged);
    // Arming changes the tile widths as well, so it is announced through the same signal as a
    // moved offset.
    connect(&model_, &OffsetModel::armedChanged, this, &SwipeActionsRowArea::offsetChanged);
    connect(&model_, &SwipeActionsRowModel::actionTriggered, this, &SwipeActionsRowArea::onActionTriggered);
}

void SwipeActionsRowArea::setRowId(const QString& id) {
    if (id == model_.id()) return;
    model_.setId(id);
    emit configChanged();
}

void SwipeActionsRowArea::setGroup(SwipeGroup* group) {
    if (group == model_.group()) return;
    model_.setGroup(group);
    emit configChanged();
}

void SwipeActionsRowArea::appendAction(QQmlListProperty<SwipeAction>* list, SwipeAction* action) {
    auto* self = static_cast<SwipeActionsRowArea*>(list->object);
    // The data pointer is leading_ or trailing_, as set in the two property getters below, so the
    // same functions serve both sides.
    static_cast<QList<SwipeAction*>*>(list->data)->append(action);
    self->actionsChanged();
}

qsizetype SwipeActionsRowArea::countActions(QQmlListProperty<SwipeAction>* list) {
    return static_cast<QList<SwipeAction*>*>(list->data)->size();
}

SwipeAction* SwipeActionsRowArea::actionAt(QQmlListProperty<SwipeAction>* list, qsizetype index) {
    return static_cast<QList<SwipeAction*>*>(list->data)->value(index);
}

void SwipeActionsRowArea::clearActions(QQmlListProperty<SwipeAction>* list) {
    static_cast<QList<SwipeAction*>*>(list->data)->clear();
    static_cast<SwipeActionsRowArea*>(list->object)->actionsChanged();
}

QQmlListProperty<SwipeAction> SwipeActionsRowArea::leadingActions() {
    return {this, &leading_, &appendAction, &countActions, &actionAt, &clearActions};
}

QQmlListProperty<SwipeAction> SwipeActionsRowArea::trailingActions() {
    return {this, &trailing_, &appendAction, &countActions, &actionAt, &clearActions};
}

void SwipeActionsRowArea::actionsChanged() {
    // The counts go first because hasActions reads them. Removing the last action in mid-drag also
    // cancels the recogniser, through setActive.
    model_.setActionCounts(static_cast<int>(leading_.size()), static_cast<int>(trailing_.size()));
    setActive(model_.hasActions());  // without actions the row is just its child
    emit configChanged();
}

double SwipeActionsRowArea::tileWidth(bool leading, int index) const {
    return model_.tileWidth(leading ? SwipeSide::Leading : SwipeSide::Trailing, index);
}

void SwipeActionsRowArea::runAction(bool leading, int index) {
    model_.runAction(leading ? SwipeSide::Leading : SwipeSide::Trailing, index);
}

void SwipeActionsRowArea::onActionTriggered(SwipeSide side, int index) {
    const QList<SwipeAction*>& list = side == SwipeSide::Leading ? leading_ : trailing_;
    // The list may have shrunk while a full swipe was still running; value() then gives null
    // instead of reading out of range.
    if (SwipeAction* action = list.value(index)) emit action->triggered();
}

void SwipeActionsRowArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    GestureArea::geometryChange(newGeometry, oldGeometry);
    // The model replaces a width of 0 with 360, so its thresholds do not collapse before layout.
    model_.setWidth(newGeometry.width());
}

bool SwipeActionsRowArea::claimsPress(QPointF position) {
    if (!model_.displaced()) return false;
    // A press on the moved child closes the row; the uncovered tiles keep their own taps.
    const double left = model_.offset(), right = model_.offset() + width();
    return position.x() >= left && position.x() <= right;
}

// ---- DismissibleViewerArea

DismissibleViewerArea::DismissibleViewerArea(QQuickItem* parent) : GestureArea(parent) {
    setRecognizer({DragAxis::Vertical, 0, kDefaultDragSlop, {}}, &model_);
    connect(&model_, &OffsetModel::offsetChanged, this, &DismissibleViewerArea::offsetChanged);
    connect(&model_, &DismissibleViewerModel::dismissingChanged, this, &DismissibleViewerArea::dismissingChanged);
    QPointer<DismissibleViewerArea> self(this);
    model_.setPop([self]() {
        if (!self) return false;
        // The navigator is looked up at each call, so the area can be constructed before it has
        // one; without a navigator or a stack the answer is false.
        NavigatorScope* nav = NavigatorScope::nearest(self);
        return nav && nav->stack() && nav->stack()->maybePop();
    });
}

void DismissibleViewerArea::setDismissAction(const QJSValue& action) {
    dismissAction_ = action;
    if (action.isCallable()) {
        QPointer<DismissibleViewerArea> self(this);
        // The callback reaches the script function through the area instead of holding its own
        // copy, so it does nothing once the area is gone.
        model_.setDismissAction([self]() {
            if (!self) return;
            QJSValue result = self->dismissAction_.call();
            if (result.isError()) qCWarning(lcDesign) << "viewer dismiss action failed";
        });
    } else {
        model_.setDismissAction({});
    }
    emit dismissActionChanged();
}

void DismissibleViewerArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    GestureArea::geometryChange(newGeometry, oldGeometry);
    // The height is passed on with every geometry change, since the viewer is dragged vertically.
    model_.setHeight(newGeometry.height());
}

// ---- SlideHandleArea

SlideHandleArea::SlideHandleArea(QQuickItem* parent) : GestureArea(parent) {
    setRecognizer({DragAxis::Vertical, 0, kDefaultDragSlop, {}}, &model_);
    connect(&model_, &OffsetModel::offsetChanged, this, &SlideHandleArea::offsetChanged);
    connect(&model_, &OffsetModel::armedChanged, this, &SlideHandleArea::armedChanged);
    connect(&model_, &SlideHandleModel::fired, this, &SlideHandleArea::fired);
}

void SlideHandleArea::setTravel(double travel) {
    if (travel == model_.travel()) return;
    // The model limits the value to the range 0 to 400, so 500 reads back as 400, and a non-finite
    // one becomes 56.
    model_.setTravel(travel);
    emit travelChanged();
}

}  // namespace orvel::design
