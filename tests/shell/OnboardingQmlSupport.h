#pragma once

#include <QQmlContext>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/settings/SettingsStore.h"
#include "design/DesignQmlTypes.h"
#include "support/AwaitTask.h"
#include "support/FakeMotion.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"

void qml_register_types_Orvel_Shell();

namespace orvel::test {

// One screen of Orvel.Shell in the QML harness, under a provider scope whose settings store keeps a
// real preferences file, with the kit's animations on a fake clock.
class ShellScreen : public ::testing::Test, protected QmlHarness {
protected:
    void SetUp() override {
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        static bool registered = false;
        if (!registered) qml_register_types_Orvel_Shell();
        registered = true;
    }
    void TearDown() override {
        close();
        scope.reset();
    }
    // Runs the kit's animations on the fake clock.
    void run(qint64 ms) {
        motion.run(ms);
        settle();
    }

    // Shows `body` (QML with the Orvel.Shell import added) over a new scope; overrides beyond the
    // settings store come from `extra`.
    QQuickItem* show(const QByteArray& body, std::vector<ProviderOverride> extra = {}, QSize size = {420, 800}) {
        close();
        std::vector<ProviderOverride> overrides{settingsStoreProvider.overrideWithValue(store)};
        for (auto& o : extra) overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        scope->attachTo(qml().rootContext());
        if (!create("import QtQuick\nimport Orvel.Shell\n" + body)) return nullptr;
        QmlHarness::show(size);
        return root;
    }
    // Clicks the visible item of that name, then lets positioners lay out what changed.
    void tap(const char* name) {
        QQuickItem* item = visible(name);
        ASSERT_TRUE(item) << name;
        pointer->click(item->mapToScene({item->width() / 2, item->height() / 2}));
        settle();
    }

    FakeMotion motion;
    SettingsKit settings;
    std::shared_ptr<SettingsStore> store = settings.store;
    std::unique_ptr<ProviderScope> scope;
};

}  // namespace orvel::test
