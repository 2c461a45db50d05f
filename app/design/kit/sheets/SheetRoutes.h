#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariant>

#include "design/motion/PageRoute.h"

namespace orvel::design {

struct SheetOptions {
    bool useRootNavigator = false;
    bool fullHeight = false;   // otherwise at most 9/16 of the height
    QVariant backgroundColor;  // none: the surface colour
    bool showHandle = false;
    QVariantMap properties;  // initial properties of the content
};

// Shows a modal bottom sheet on the navigator around `context`; null when there is none.
PageRoute* pushSheet(const QQuickItem* context, QQmlComponent* content, const SheetOptions& options);
// The same, answering the value the sheet is closed with (none when it is dismissed).
QCoro::Task<QVariant> showSheet(const QQuickItem* context, QQmlComponent* content, SheetOptions options = {});
// Answers a route's result once it has been popped or removed; none for a null route.
QCoro::Task<QVariant> routeResult(QPointer<PageRoute> route);
// Closes the current dialog or sheet of the navigator around `context` with `result`.
bool popWithResult(const QQuickItem* context, const QVariant& result);

}  // namespace orvel::design
