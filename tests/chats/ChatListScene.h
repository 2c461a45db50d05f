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

#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "core/text/AppStrings.h"
#include "support/FakeTime.h"
#include "support/PointerDriver.h"

void qml_register_types_Orvel_Chats();
void qml_register_types_Orvel_Core();

namespace orvel::test {

// Chat components in a real QML engine and window on the offscreen platform (software scene graph).
class ChatListScene : public ::testing::Test {
protected:
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<PointerDriver> pointer;
    QQuickItem* root = nullptr;

    void SetUp() override {
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
        [[maybe_unused]] static const bool software = [] {
            if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        AppStrings::setCurrent(AppStrings::russian());
        design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::day);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override {
        delete root;
        root = nullptr;
        pointer.reset();
        window.reset();
        engine.reset();
        AppStrings::setCurrent(AppStrings::russian());
    }

    // Builds `body` (QML with the chats, design and core imports added) in a window of `size`.
    QQuickItem* load(const QByteArray& body, QSize size = {400, 800}) {
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Orvel.Design\nimport Orvel.Chats\n" + body,
                          QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        QObject* object = component.create();
        if (!object) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        root = qobject_cast<QQuickItem*>(object);
        if (!root) {
            ADD_FAILURE() << "the scene's root is not an item";
            delete object;
            return nullptr;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        root->setSize(size);
        root->setParentItem(window->contentItem());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pointer = std::make_unique<PointerDriver>(window.get());
        settle();
        return root;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (window && window->isExposed()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
        }
    }

    // The first item of that name in the visual tree (visible ones first).
    static QQuickItem* findIn(QQuickItem* item, const QString& name, bool visibleOnly) {
        if (!item) return nullptr;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name && (!visibleOnly || child->isVisible())) return child;
            if (QQuickItem* deep = findIn(child, name, visibleOnly)) return deep;
        }
        return nullptr;
    }
    QQuickItem* item(const char* name, QQuickItem* under = nullptr) const {
        return findIn(under ? under : root, QString::fromLatin1(name), false);
    }
    QQuickItem* visible(const char* name, QQuickItem* under = nullptr) const {
        return findIn(under ? under : root, QString::fromLatin1(name), true);
    }
    static QList<QQuickItem*> allVisible(QQuickItem* item, const QString& name) {
        QList<QQuickItem*> out;
        if (!item) return out;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name && child->isVisible()) out << child;
            out << allVisible(child, name);
        }
        return out;
    }
    QRectF sceneRect(QQuickItem* item) const {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
    QPointF centre(QQuickItem* item) const { return sceneRect(item).center(); }
};

}  // namespace orvel::test
