#pragma once

#include <QList>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "support/PointerDriver.h"

namespace orvel::test {

// Real QML components in a real engine and window on the offscreen platform (the software scene
// graph unless the run names one, so any window can be grabbed), driven through real input. A
// fixture builds its scene with create() or load(), reads it with the finders and closes it before
// what the scene uses goes away.
class QmlHarness {
public:
    // The software scene graph (set once, before any window, unless QT_QUICK_BACKEND or
    // QSG_RHI_BACKEND names one), the day theme and Russian texts.
    QmlHarness();
    ~QmlHarness();

    // The engine, made on first use with the qrc:/ import path.
    QQmlEngine& qml();
    // Builds `data` (whole QML, imports included) with initial properties as the scene's root;
    // a failure is reported and answers null.
    QQuickItem* create(const QByteArray& data, const QVariantMap& properties = {},
                       const QUrl& url = QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    // Shows the root in a window of `size`, the root at that size (or only its width), and lets it lay out.
    bool show(QSize size, bool rootKeepsHeight = false);
    // Builds and shows `body`, the QML and design imports added.
    QQuickItem* load(const QByteArray& body, QSize size = {400, 800});
    // Drops the scene and the window; the engine stays, for what was made over it.
    void closeScene();
    // Drops the scene, the window and the engine.
    void close();

    // Posted events, then the window's layout.
    void settle();

    // The first item of that name under `under` (the root when none) in the visual tree.
    QQuickItem* item(const char* name, QQuickItem* under = nullptr) const;
    // The same among visible items only.
    QQuickItem* visible(const char* name, QQuickItem* under = nullptr) const;
    QQuickItem* visible(const QString& name, QQuickItem* under = nullptr) const {
        return findIn(under ? under : root, name, true);
    }
    static QQuickItem* findIn(QQuickItem* under, const QString& name, bool visibleOnly);
    static QList<QQuickItem*> allVisible(QQuickItem* under, const QString& name);
    static QRectF sceneRect(QQuickItem* item);
    static QPointF centre(QQuickItem* item) { return sceneRect(item).center(); }
    // Clicks the middle of an item, then settles.
    void click(QQuickItem* item);
    // Scrolls the item into view and taps its middle, then settles; `what` names it in a failure.
    void tapItem(QQuickItem* item, const char* what = "item");
    // Taps the item `find` answers once it stops moving (a sheet or dialog sliding in), looked up
    // again after the wait as lists may rebuild their rows meanwhile.
    void tapWhenStill(const std::function<QQuickItem*()>& find, const char* what);

    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<PointerDriver> pointer;
    QQuickItem* root = nullptr;

private:
    std::unique_ptr<QQmlEngine> engine_;
};

}  // namespace orvel::test
