/*
 * Builds a QML scene from source text, shows it in a window and drives it with the pointer driver.
 * The engine is made on first use and outlives single scenes, while the root, window and pointer
 * belong to the current one. Input helpers settle the scene afterwards, so a test reads it after
 * pending events and layout have been handled.
 */
#include "support/QmlHarness.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include "core/text/AppStrings.h"
#include "design/theme/OrvelTheme.h"
#include "support/QuickFinders.h"

namespace orvel::test {

QmlHarness::QmlHarness() {
    // The static initialiser runs once per process, so later harnesses leave the graphics API
    // alone.
    [[maybe_unused]] static const bool software = [] {
        if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return false;
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    // Texts and theme are shared by the whole process, so each harness sets them again and does
    // not inherit what an earlier test chose.
    AppStrings::setCurrent(AppStrings::russian());
    design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::day);
}

QmlHarness::~QmlHarness() {
    close();
    AppStrings::setCurrent(AppStrings::russian());
}

QQmlEngine& QmlHarness::qml() {
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        engine_->addImportPath(QStringLiteral("qrc:/"));
    }
    return *engine_;
}

QQuickItem* QmlHarness::create(const QByteArray& data, const QVariantMap& properties, const QUrl& url) {
    QQmlComponent component(&qml());
    // The url is the base against which relative imports and file names in the data are resolved.
    component.setData(data, url);
    QObject* object = component.isError() ? nullptr : component.createWithInitialProperties(properties);
    if (!object) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    root = qobject_cast<QQuickItem*>(object);
    if (!root) {
        ADD_FAILURE() << "the scene's root is not an item";
        delete object;
    }
    return root;
}

bool QmlHarness::show(QSize size, bool rootKeepsHeight) {
    if (!root) return false;
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    if (rootKeepsHeight)
        root->setWidth(size.width());
    else
        root->setSize(size);
    // This sets only the visual parent. The window does not own the root, which is why closeScene
    // deletes it itself.
    root->setParentItem(window->contentItem());
    window->show();
    const bool exposed = QTest::qWaitForWindowExposed(window.get());
    EXPECT_TRUE(exposed);
    pointer = std::make_unique<PointerDriver>(window.get());
    settle();
    return exposed;
}

QQuickItem* QmlHarness::load(const QByteArray& body, QSize size) {
    if (!create("import QtQuick\nimport Orvel.Design\n" + body)) return nullptr;
    show(size);
    return root;
}

void QmlHarness::closeScene() {
    // The root goes first, while its window and engine still exist. The pointer goes before the
    // window because it holds a plain pointer to it.
    delete root;
    root = nullptr;
    pointer.reset();
    window.reset();
}

void QmlHarness::close() {
    closeScene();
    // Last, since the scene's objects and bindings live in this engine.
    engine_.reset();
}

void QmlHarness::settle() {
    // Handling one event may post another, so a few rounds are run before waiting for the layout.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    if (window && window->isExposed()) {
        EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 30000));
    }
}

// Depth first: a child is checked before its own descendants, and those before its next sibling.
// The starting item itself is never a match.
QQuickItem* QmlHarness::findIn(QQuickItem* under, const QString& name, bool visibleOnly) {
    if (!under) return nullptr;
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && (!visibleOnly || child->isVisible())) return child;
        if (QQuickItem* deep = findIn(child, name, visibleOnly)) return deep;
    }
    return nullptr;
}

QQuickItem* QmlHarness::item(const char* name, QQuickItem* under) const {
    return findIn(under ? under : root, QString::fromLatin1(name), false);
}

QQuickItem* QmlHarness::visible(const char* name, QQuickItem* under) const {
    return findIn(under ? under : root, QString::fromLatin1(name), true);
}

// Unlike findIn, this goes on below a match, so nested items of the same name are listed too.
QList<QQuickItem*> QmlHarness::allVisible(QQuickItem* under, const QString& name) {
    QList<QQuickItem*> out;
    if (!under) return out;
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && child->isVisible()) out << child;
        out << allVisible(child, name);
    }
    return out;
}

// Only the origin is mapped; the size is the item's own, so a scale or rotation does not show in
// it.
QRectF QmlHarness::sceneRect(QQuickItem* item) {
    return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
}

void QmlHarness::click(QQuickItem* item) {
    pointer->click(centre(item));
    settle();
}

void QmlHarness::tapItem(QQuickItem* item, const char* what) {
    // A fatal assertion leaves only this function; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(item) << what;
    scrollItemIntoView(item);
    settle();
    pointer->click(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
    settle();
}

void QmlHarness::tapWhenStill(const std::function<QQuickItem*()>& find, const char* what) {
    settle();
    // Scrolling moves the item, so it is done before the wait for stillness. If nothing is found
    // in the end, tapItem gets null and reports it under the given name.
    if (QQuickItem* early = find()) {
        scrollItemIntoView(early);
        settle();
    }
    tapItem(waitUntilStill(find), what);
}

}  // namespace orvel::test
