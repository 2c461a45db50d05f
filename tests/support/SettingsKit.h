#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "support/AwaitTask.h"

namespace orvel::test {

// A settings store over a preferences file in a temporary folder; `restart` loads it again as the
// next run of the program would.
struct SettingsKit {
    QTemporaryDir dir;
    std::shared_ptr<SettingsStore> store;

    explicit SettingsKit(const QJsonObject& initial = {}) {
        if (!initial.isEmpty()) {
            QFile file(path());
            if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(initial).toJson());
        }
        restart();
    }
    QString path() const { return dir.filePath(QStringLiteral("preferences.json")); }
    void restart() {
        auto prefs = std::make_shared<PreferencesStore>(path());
        store = awaitTask(SettingsStore::load(std::make_shared<AsyncPreferences>(prefs)));
    }
    ProviderOverride override() const { return settingsStoreProvider.overrideWithValue(store); }
};

}  // namespace orvel::test
