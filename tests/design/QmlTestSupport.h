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
#include "support/FakeMotion.h"
#include "support/QmlHarness.h"

namespace orvel::design::test {

// One QML scene built from `import Orvel.Design` types in the QML harness, with every kit animation
// on a fake clock.
class QmlScene : public ::testing::Test, protected orvel::test::QmlHarness {
protected:
    orvel::test::FakeMotion motion;
    orvel::test::RecordingHaptics haptics;

    void SetUp() override {
        // Links the generated registration, which runs when the program starts.
        [[maybe_unused]] volatile auto registration = &qml_register_types_Orvel_Design;
    }
    void TearDown() override { close(); }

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
    QVariant prop(const char* objectName, const char* property) const {
        QObject* o = find<QObject>(objectName);
        return o ? o->property(property) : QVariant();
    }
    void run(qint64 ms) {
        motion.run(ms);
        settle();
    }
};

}  // namespace orvel::design::test
