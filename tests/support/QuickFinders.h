#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "support/FakeTime.h"

namespace orvel::test {

// Finding and reaching items of a Qt Quick scene by their object names.

// The first visible item of that name under `under`, depth first.
inline QQuickItem* findVisibleItem(QQuickItem* under, const QString& name) {
    if (!under) return nullptr;
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible()) continue;
        if (child->objectName() == name) return child;
        if (QQuickItem* deep = findVisibleItem(child, name)) return deep;
    }
    return nullptr;
}

// Whether the root app's splash has given way to the pages under it (or there is none). With reduced
// motion (setting live_background false) it fades 0.3 s after the app is ready.
inline bool splashGone(QQuickItem* root) {
    QQuickItem* overlay = root ? root->findChild<QQuickItem*>(QStringLiteral("SplashOverlay")) : nullptr;
    return !overlay || !overlay->property("showing").toBool();
}

// Whether a visible item under `under` shows exactly that text.
inline bool showsVisibleText(QQuickItem* under, const QString& text) {
    if (!under) return false;
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible()) continue;
        if (child->property("text").toString() == text) return true;
        if (showsVisibleText(child, text)) return true;
    }
    return false;
}

// Scrolls the flickables around the item so that it is inside their view.
inline void scrollItemIntoView(QQuickItem* item) {
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->property("contentY").isValid() || !p->property("contentHeight").isValid()) continue;
        const QQuickItem* content = p->property("contentItem").value<QQuickItem*>();
        if (!content) continue;
        const double y = item->mapToItem(content, QPointF()).y();
        const double top = p->property("contentY").toDouble();
        const double room = std::max(0.0, p->property("contentHeight").toDouble() - p->height());
        if (y + item->height() > top + p->height() || y < top)
            p->setProperty("contentY", std::clamp(y - p->height() / 3, 0.0, room));
    }
}

// Waits until the item found by `find` stops moving (a sheet or dialog that slides in); lists may
// rebuild their rows meanwhile, so it is looked up again each time.
inline QQuickItem* waitUntilStill(const std::function<QQuickItem*()>& find) {
    std::optional<QPointF> last;
    int still = 0;
    spinUntil(
        [&] {
            QTest::qWait(16);
            QQuickItem* found = find();
            if (!found) return false;
            const QPointF now = found->mapToScene(QPointF());
            still = last && *last == now ? still + 1 : 0;
            last = now;
            return still >= 3;
        },
        3000);
    return find();
}

}  // namespace orvel::test
