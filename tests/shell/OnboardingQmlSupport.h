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
#include "support/QmlHarness.h"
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
        design::setMotionTime(&time, &time);
    }
    void TearDown() override {
        close();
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
        QmlHarness::show(size);
        return root;
    }

    void tap(const char* name) {
        QQuickItem* item = visible(name);
        ASSERT_TRUE(item) << name;
        click(item);
    }

    FakeTime time;
    SettingsKit settings;
    std::shared_ptr<SettingsStore> store = settings.store;
    std::unique_ptr<ProviderScope> scope;
};

}  // namespace orvel::test
