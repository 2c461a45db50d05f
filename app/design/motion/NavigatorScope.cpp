/*
 * Ties page stacks to the item tree. A scope shows its own stack or one set from outside, and the
 * lookups climb parentItem() to find a scope. A swipe area connects its route's gesture to the
 * drag recognizer and keeps the route's swipe width equal to its own.
 */
#include "design/motion/NavigatorScope.h"

namespace orvel::design {

NavigatorScope::NavigatorScope(QQuickItem* parent) : QQuickItem(parent) {
    own_ = new PageStack(this);
    stack_ = own_;
}

void NavigatorScope::setStack(PageStack* stack) {
    // Null selects the scope's own stack again, which lives as long as the scope.
    if (!stack) stack = own_;
    if (stack == stack_) return;
    stack_ = stack;
    emit stackChanged();
}

void NavigatorScope::setInitialPage(QQmlComponent* page) {
    if (page == initialPage_) return;
    initialPage_ = page;
    emit initialPageChanged();
}

void NavigatorScope::componentComplete() {
    QQuickItem::componentComplete();
    // By now QML has set the properties, so a stack given from outside that already holds pages
    // gets no extra one.
    if (initialPage_ && stack_ && stack_->rowCount() == 0) stack_->pushPage(initialPage_);
}

NavigatorScope* NavigatorScope::nearest(const QQuickItem* item) {
    for (QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem())
        if (auto* scope = qobject_cast<NavigatorScope*>(it)) return scope;
    return nullptr;
}

NavigatorScope* NavigatorScope::root(const QQuickItem* item) {
    NavigatorScope* found = nullptr;
    // The climb goes on after a match, so the last one found is the outermost. The item itself is
    // not tested.
    for (QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem())
        if (auto* scope = qobject_cast<NavigatorScope*>(it)) found = scope;
    return found;
}

SwipeBackArea::SwipeBackArea(QQuickItem* parent) : GestureArea(parent) {}

void SwipeBackArea::setRoute(PageRoute* route) {
    if (route == route_) return;
    route_ = route;
    if (route_) {
        QPointer<PageRoute> r(route_);
        setRecognizer({DragAxis::Horizontal, +1, kDefaultDragSlop, [r] { return r && r->canStartSwipeBack(); }},
                      &route_->swipeBack());
        // Set at once, because geometryChange() reports only later changes.
        route_->setSwipeWidth(width());
    }
    emit routeChanged();
}

void SwipeBackArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    GestureArea::geometryChange(newGeometry, oldGeometry);
    if (route_) route_->setSwipeWidth(newGeometry.width());
}

}  // namespace orvel::design
