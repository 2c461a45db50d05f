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
#include "foundation/providers/AppProviders.h"
#include "foundation/providers/ProviderScope.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/storage/PreferencesStore.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"

void qml_register_types_Orvel_Foundation();

namespace orvel::test {

// One screen of Orvel.Foundation in the QML harness, under a provider scope whose settings store
// keeps a real preferences file, with the kit's animations on a fake clock.
class FoundationScreen : public ::testing::Test, protected QmlHarness {
protected:
    void SetUp() override {
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        static bool registered = false;
        if (!registered) qml_register_types_Orvel_Foundation();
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
        scope->attachTo(qml().rootContext());
        if (!create("import QtQuick\nimport Orvel.Foundation\n" + body, {}, QUrl(QStringLiteral("qrc:/test/Screen.qml"))))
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
