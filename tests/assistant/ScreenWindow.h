#pragma once

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>
#include <memory>

#include "core/providers/ProviderScope.h"
#include "design/theme/OrvelTheme.h"
#include "support/PointerDriver.h"

void qml_register_types_Orvel_Account();
void qml_register_types_Orvel_Assistant();
void qml_register_types_Orvel_Chats();
void qml_register_types_Orvel_Design();

namespace orvel::test {

// One assistant-area page in a real QML engine and window on the offscreen platform: the first page
// of a page stack (so its dialogs have a navigator) under a notice scope, in the day theme.
struct ScreenWindow {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<PointerDriver> pointer;
    QQuickItem* root = nullptr;

    static void prepareScenes() {
        [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
        [[maybe_unused]] volatile auto assistant = &qml_register_types_Orvel_Assistant;
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] static const bool software = [] {
            if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::day);
    }

    // `page` is a QML object of Orvel.Assistant, e.g. `NotesPage { objectName: "screen" }`.
    void open(ProviderScope& scope, const QByteArray& page, QSize size = {420, 900}) {
        close();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        scope.attachTo(engine->rootContext());
        QQmlComponent component(engine.get());
        component.setData(
            "import QtQuick\nimport Orvel.Design\nimport Orvel.Assistant\n"
            "SnackScope { PageStackView { objectName: \"stack\"; anchors.fill: parent\n"
            "initialPage: Component { " +
                page + " } } }\n",
            QUrl(QStringLiteral("qrc:/test/Screen.qml")));
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        root->setSize(QSizeF(size));
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pointer = std::make_unique<PointerDriver>(window.get());
    }
    void close() {
        delete root;
        root = nullptr;
        window.reset();
        engine.reset();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (window && window->isExposed()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
        }
    }
};

}  // namespace orvel::test
