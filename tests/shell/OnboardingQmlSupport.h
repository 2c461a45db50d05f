#pragma once

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>
#include <memory>

#include "design/DesignQmlTypes.h"
#include "design/motion/MotionTime.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/PointerDriver.h"
#include "support/SettingsKit.h"

void qml_register_types_Orvel_Shell();

namespace orvel::test {

// A window on the offscreen platform showing one screen of Orvel.Shell, under a provider scope
// whose settings store keeps a real preferences file.
class ShellScreen : public ::testing::Test {
protected:
    void SetUp() override {
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        static bool registered = false;
        if (!registered) qml_register_types_Orvel_Shell();
        registered = true;
        // The software scene graph unless the run names one.
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        design::setMotionTime(&time, &time);
    }
    void TearDown() override {
        delete root;
        root = nullptr;
        window.reset();
        engine.reset();
        scope.reset();
        design::setMotionTime(nullptr, nullptr);
    }
    // Runs the kit's animations on the fake clock.
    void run(qint64 ms) {
        time.advance(ms);
        settle();
    }

    // Overrides beyond the settings store come from `extra`.
    QQuickItem* show(const QByteArray& body, std::vector<ProviderOverride> extra = {}, QSize size = {420, 800}) {
        std::vector<ProviderOverride> overrides{settingsStoreProvider.overrideWithValue(store)};
        for (auto& o : extra) overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        scope->attachTo(engine->rootContext());
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Orvel.Shell\n" + body, QUrl(QStringLiteral("qrc:/test/Screen.qml")));
        root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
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

    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name && child->isVisible()) return child;
            if (QQuickItem* deep = findIn(child, name)) return deep;
        }
        return nullptr;
    }
    // The visible item of that name, or null.
    QQuickItem* visible(const char* name) const { return findIn(root, QString::fromLatin1(name)); }
    void tap(const char* name) {
        QQuickItem* item = visible(name);
        ASSERT_TRUE(item) << name;
        pointer->click(item->mapToScene({item->width() / 2, item->height() / 2}));
        settle();
    }
    // Lets positioners lay out what changed before the next tap.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        if (window && window->isExposed()) {
            EXPECT_TRUE(QQuickTest::qWaitForPolish(window.get(), 2000));
        }
    }

    FakeTime time;
    SettingsKit settings;
    std::shared_ptr<SettingsStore> store = settings.store;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<PointerDriver> pointer;
    QQuickItem* root = nullptr;
};

}  // namespace orvel::test
