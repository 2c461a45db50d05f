#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "design/gestures/DragDetails.h"
#include "design/gestures/GestureArea.h"
#include "design/motion/PageStack.h"

namespace orvel::design {

// The item that shows a page stack; pages find their navigator through it. Without a stack set from
// outside it keeps its own, starting with `initialPage`.
class NavigatorScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::design::PageStack* stack READ stack WRITE setStack NOTIFY stackChanged)
    Q_PROPERTY(QQmlComponent* initialPage READ initialPage WRITE setInitialPage NOTIFY initialPageChanged)
public:
    explicit NavigatorScope(QQuickItem* parent = nullptr);

    PageStack* stack() const { return stack_; }
    void setStack(PageStack* stack);
    QQmlComponent* initialPage() const { return initialPage_; }
    void setInitialPage(QQmlComponent* page);

    // The nearest navigator around `item`, or the outermost one.
    static NavigatorScope* nearest(const QQuickItem* item);
    static NavigatorScope* root(const QQuickItem* item);

signals:
    void stackChanged();
    void initialPageChanged();

protected:
    void componentComplete() override;

private:
    QPointer<PageStack> stack_;
    PageStack* own_ = nullptr;
    QPointer<QQmlComponent> initialPage_;
};

// The drag area of one page: swipe back to the right follows the finger.
class SwipeBackArea : public GestureArea, public HorizontalDragTargetProvider {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::design::PageRoute* route READ route WRITE setRoute NOTIFY routeChanged)
public:
    explicit SwipeBackArea(QQuickItem* parent = nullptr);
    PageRoute* route() const { return route_; }
    void setRoute(PageRoute* route);
    HorizontalDragTarget* horizontalDragTarget() override { return route_ ? &route_->swipeBack() : nullptr; }

signals:
    void routeChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QPointer<PageRoute> route_;
};

}  // namespace orvel::design
