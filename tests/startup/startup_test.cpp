/*
 * Runs the startup sequence against a preferences file in a temporary folder, once through to the
 * end and once with a settings load that throws. The fixture supplies the steps, and its attach
 * step only sets a flag, which shows whether startup got that far. Each test awaits runStartup()
 * and then reads what it left in the AppRuntime and the store.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/crash/CrashReporter.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "startup/AppMain.h"
#include "support/AwaitTask.h"

namespace {

using namespace orvel;

struct StartupFixture : ::testing::Test {
    QTemporaryDir dir;
    // Each call makes a separate store object on the same path.
    std::shared_ptr<PreferencesStore> file() {
        return std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    }
    StartupSteps steps(std::shared_ptr<PreferencesStore> prefs, bool* attached) {
        StartupSteps s;
        s.preferencesFile = std::move(prefs);
        s.loadSettings = [](std::shared_ptr<AsyncPreferences> p) { return SettingsStore::load(std::move(p)); };
        // The flag is held by pointer, so the caller's bool has to outlive the steps.
        s.attachRoot = [attached](AppRuntime&) {
            *attached = true;
            return true;
        };
        return s;
    }
};

TEST_F(StartupFixture, LoadsEveryStoredKeyAndInjectsExactlyTheTwoServices) {
    {
        // This store is released at the end of the block, before a second one opens the same path,
        // so startup works from a store that never saw these set() calls.
        auto prefs = file();
        prefs->set(QStringLiteral("language"), QStringLiteral("en"));
        prefs->set(QStringLiteral("crash_log"), QJsonArray{QStringLiteral("{\"at\":\"x\"}")});
        prefs->set(QStringLiteral("personal.v1"), QStringLiteral("{}"));
        prefs->set(QStringLiteral("tvk_seq.u1|d1"), 42);
    }
    auto prefs = file();
    bool attached = false;
    AppRuntime runtime;
    test::awaitTask(runStartup(runtime, steps(prefs, &attached)));
    // Ends the test on failure, because the lines below dereference settings and scope.
    ASSERT_TRUE(runtime.rootStarted);
    EXPECT_TRUE(attached);
    for (const char* key : {"language", "crash_log", "personal.v1", "tvk_seq.u1|d1"})
        EXPECT_TRUE(runtime.settings->containsKey(QString::fromLatin1(key))) << key;
    auto& container = runtime.scope->container();
    EXPECT_EQ(container.read(settingsStoreProvider), runtime.settings);
    EXPECT_EQ(container.read(crashReporterProvider), runtime.crashReporter);
}

TEST_F(StartupFixture, AFailingSettingsLoadIsRecordedAsFatalAndTheRootNeverStarts) {
    auto prefs = file();
    bool attached = false;
    StartupSteps s = steps(prefs, &attached);
    s.loadSettings = [](std::shared_ptr<AsyncPreferences>) -> QCoro::Task<std::shared_ptr<SettingsStore>> {
        throw std::runtime_error("settings unreadable");
        // Never reached, but a co_return makes the lambda a coroutine, so the exception travels in
        // the task and surfaces where it is awaited, not at the call.
        co_return std::shared_ptr<SettingsStore>();
    };
    AppRuntime runtime;
    // awaitTask() rethrows a task's failure, so getting past this line also shows that
    // runStartup() kept the exception to itself.
    test::awaitTask(runStartup(runtime, std::move(s)));
    EXPECT_FALSE(runtime.rootStarted);
    EXPECT_FALSE(attached);
    EXPECT_EQ(runtime.scope, nullptr);
    // The record reaches the crash log in the preferences file.
    ASSERT_TRUE(test::spinUntil([&] { return prefs->contains(QStringLiteral("crash_log")); }));
    const QJsonArray log = prefs->get(QStringLiteral("crash_log"))->toArray();
    ASSERT_EQ(log.size(), 1);
    // A log entry is a string that itself holds JSON, so it needs a parse of its own.
    const QJsonObject record = QJsonDocument::fromJson(log[0].toString().toUtf8()).object();
    EXPECT_EQ(record.value(QStringLiteral("source")).toString(), QStringLiteral("zone"));
    EXPECT_TRUE(record.value(QStringLiteral("fatal")).toBool());
}

}  // namespace
