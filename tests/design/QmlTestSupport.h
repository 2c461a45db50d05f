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

#include "DesignTestSupport.h"
#include "design/DesignQmlTypes.h"
#include "design/theme/OrvelTheme.h"
#include "support/PointerDriver.h"

namespace orvel::design::test {

// A window on the offscreen platform showing one QML scene built from `import Orvel.Design` types,
// with every kit animation on a fake clock.
class QmlScene : public ::testing::Test {
protected:
    FakeMotion motion;
    RecordingHaptics haptics;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<orvel::test::PointerDriver> pointer;
    QQuickItem* root = nullptr;

    void SetUp() override {
        // Links the generated registration, which runs when the program starts.
        [[maybe_unused]] volatile auto registration = &qml_register_types_Orvel_Design;
        engine.addImportPath(QStringLiteral("qrc:/"));
        OrvelTheme::instance()->setKind(OrvelThemeKind::day);
        // The software scene graph everywhere, so any window can be grabbed (set once, before any window).
        [[maybe_unused]] static const bool software = [] {
            if (QQuickWindow::graphicsApi() != QSGRendererInterface::Software)
                QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            return true;
        }();
        window = std::make_unique<QQuickWindow>();
        window->resize(400, 800);
        pointer = std::make_unique<orvel::test::PointerDriver>(window.get());
    }

    void TearDown() override {
        delete root;
        root = nullptr;
        window.reset();
    }

    // Builds the scene; `body` is QML with the imports added.
    QQuickItem* load(const QByteArray& body, QSize size = {400, 800}) {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Orvel.Design\n" + body, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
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
        window->resize(size);
        root->setSize(size);
        root->setParentItem(window->contentItem());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return root;
    }

    // An object by name under the scene, through object children and the visual tree.
    template <typename T = QQuickItem>
    T* find(const char* objectName, QQuickItem* under = nullptr) const {
        T* found = findIn<T>(under ? under : root, QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }
    template <typename T>
    static T* findIn(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (T* direct = item->findChild<T*>(name)) return direct;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name) {
                if (T* t = qobject_cast<T*>(child)) return t;
            }
            if (T* deep = findIn<T>(child, name)) return deep;
        }
        return nullptr;
    }
    // Every visible item of that name in the visual tree.
    static QList<QQuickItem*> visibleNamed(QQuickItem* item, const QString& name) {
        QList<QQuickItem*> out;
        if (!item) return out;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name && child->isVisible()) out << child;
            out << visibleNamed(child, name);
        }
        return out;
    }
    QVariant prop(const char* objectName, const char* property) const {
        QObject* o = find<QObject>(objectName);
        return o ? o->property(property) : QVariant();
    }
    // The centre of an item in window coordinates.
    QPointF centre(QQuickItem* item) const { return item->mapToScene({item->width() / 2, item->height() / 2}); }
    void run(qint64 ms) {
        motion.run(ms);
        settle();
    }
    // Lets positioners lay out what changed.
    void settle() {
        QCoreApplication::processEvents();
        if (window && window->isExposed()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
        }
    }
};

}  // namespace orvel::design::test
