#pragma once

#include <QDateTime>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "assistant/organiser/MyDayJson.h"
#include "assistant/organiser/MyDayStore.h"
#include "core/navigation/Navigator.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/storage/PreferencesStore.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"
#include "support/FakeTime.h"

namespace orvel::test {

// The organiser over a preferences file of its own, a clock the test sets, and a router without
// redirects that starts on the day page.
class OrganiserWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencesPath = dir.filePath(QStringLiteral("prefs.json"));
        reopenPreferences();
    }
    void TearDown() override {
        scope.reset();
        router.reset();
    }

    // A fresh store over the same file, as after a restart.
    void reopenPreferences() { preferences = std::make_shared<PreferencesStore>(preferencesPath); }
    // Builds the provider scope (each call starts a new one, as a new process would).
    void startScope() {
        router = std::make_shared<shell::Router>(
            shell::RouteTable::application(), [](const Location&) { return std::optional<QString>(); },
            QStringLiteral("/day"));
        std::vector<ProviderOverride> overrides;
        overrides.push_back(
            organiser::myDayPreferencesProvider.overrideWithValue(std::make_shared<AsyncPreferences>(preferences)));
        overrides.push_back(clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return now; })));
        overrides.push_back(navigatorProvider.overrideWithValue(std::shared_ptr<Navigator>(router)));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
    }
    ProviderContainer& container() { return scope->container(); }
    std::shared_ptr<organiser::MyDayStore> store() { return container().read(organiser::myDayStoreProvider); }

    void storeText(const QString& text) { preferences->set(QString::fromLatin1(organiser::kMyDayKey), text); }
    QString storedText() const {
        const std::optional<QJsonValue> v = preferences->get(QString::fromLatin1(organiser::kMyDayKey));
        return v ? v->toString() : QString();
    }
    // The document as another page (or the next start) would read it from the file.
    organiser::MyDayDocument storedDocument() const {
        PreferencesStore fresh(preferencesPath);
        const std::optional<QJsonValue> v = fresh.get(QString::fromLatin1(organiser::kMyDayKey));
        return v ? organiser::parseMyDayDocument(v->toString().toUtf8()) : organiser::MyDayDocument{};
    }
    // Waits until every queued write of the preferences has reached the file.
    void flushWrites() {
        spinUntil([&] {
            return PreferencesStore(preferencesPath).get(QString::fromLatin1(organiser::kMyDayKey)) ==
                   preferences->get(QString::fromLatin1(organiser::kMyDayKey));
        });
    }

    QTemporaryDir dir;
    QString preferencesPath;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<shell::Router> router;
    std::unique_ptr<ProviderScope> scope;
    QDateTime now{QDate(2026, 4, 21), QTime(12, 0)};
};

}  // namespace orvel::test
