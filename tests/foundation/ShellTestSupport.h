#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "foundation/settings/SettingsStore.h"
#include "foundation/storage/PreferencesStore.h"
#include "foundation/text/AppStrings.h"
#include "support/AwaitTask.h"

namespace orvel::test {

// Shows English texts while it lives, then Russian again.
struct EnglishTexts {
    EnglishTexts() { AppStrings::setCurrent(AppStrings::english()); }
    ~EnglishTexts() { AppStrings::setCurrent(AppStrings::russian()); }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;
};

// A settings store over a preferences file in `dir` that starts with `initial`.
inline std::shared_ptr<SettingsStore> settingsIn(const QTemporaryDir& dir, const QJsonObject& initial) {
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(initial).toJson());
    file.close();
    auto preferences = std::make_shared<PreferencesStore>(path);
    return awaitTask(SettingsStore::load(std::make_shared<AsyncPreferences>(preferences)));
}

}  // namespace orvel::test
