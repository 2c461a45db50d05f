/*
 * Opens sheets on a navigator's stack and lets callers await or set the value they close with.
 * showSheet chains pushSheet and routeResult, so a missing navigator ends as an empty result
 * instead of an endless wait. popWithResult acts on the nearest navigator and answers false when
 * there is none.
 */
#include "design/kit/sheets/SheetRoutes.h"

#include <QCoroSignal>

#include "design/DesignLog.h"
#include "design/motion/NavigatorScope.h"

namespace orvel::design {

PageRoute* pushSheet(const QQuickItem* context, QQmlComponent* content, const SheetOptions& options) {
    NavigatorScope* nav = options.useRootNavigator ? NavigatorScope::root(context) : NavigatorScope::nearest(context);
    if (!nav || !nav->stack()) {
        qCWarning(lcDesign) << "a sheet needs a navigator around its context";
        return nullptr;
    }
    PageRoute::Options o;
    o.kind = PageRoute::Kind::Sheet;
    o.component = content;
    o.properties = options.properties;
    o.fullHeight = options.fullHeight;
    o.showHandle = options.showHandle;
    o.backgroundColor = options.backgroundColor;
    return nav->stack()->push(std::move(o));
}

QCoro::Task<QVariant> routeResult(QPointer<PageRoute> route) {
    if (!route) co_return QVariant();
    // Waits for the signal itself, so the call has to be made before the route finishes; an
    // earlier emission would be missed.
    const QVariant result = co_await qCoro(route.data(), &PageRoute::finished);
    co_return result;
}

QCoro::Task<QVariant> showSheet(const QQuickItem* context, QQmlComponent* content, SheetOptions options) {
    QPointer<PageRoute> route = pushSheet(context, content, options);
    co_return co_await routeResult(route);
}

bool popWithResult(const QQuickItem* context, const QVariant& result) {
    NavigatorScope* nav = NavigatorScope::nearest(context);
    return nav && nav->stack() && nav->stack()->pop(result);
}

}  // namespace orvel::design
