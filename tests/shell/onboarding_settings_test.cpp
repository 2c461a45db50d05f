/*
 * Runs the splash and onboarding models over the real settings store and a preferences file in a
 * temporary directory. Opening a second store on the same path plays the part of an application
 * restart, while reading the JSON directly shows what has actually reached the disk. The splash is
 * moved forward by hand-delivered ticks in microseconds, so no real time has to pass.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "SplashTestSupport.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "shell/onboarding/HelloScreenModel.h"
#include "shell/splash/SplashOverlayModel.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

// The splash and the onboarding against the real settings store over a preferences file.
class OnboardingOnRealSettings : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("preferences.json")); }
    // Each call builds a new preferences store over the same path and waits until it has loaded,
    // so a later call sees only what was written to the file.
    std::shared_ptr<SettingsStore> open() {
        return test::waitFor(
            SettingsStore::load(std::make_shared<AsyncPreferences>(std::make_shared<PreferencesStore>(path()))));
    }
    // Goes past the store to the disk. A file that cannot be opened reads as an empty object, so a
    // missing key and a missing file both come out as false in the checks.
    QJsonObject file() const {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    static SplashOverlayModel::Services splashOver(std::shared_ptr<SettingsStore> store, test::FakeTickers& tickers) {
        SplashOverlayModel::Services services;
        services.settings = std::make_shared<StoreSplashSettings>(std::move(store));
        services.tickers = tickers.factory();
        return services;
    }
    QTemporaryDir dir_;
};

TEST_F(OnboardingOnRealSettings, FinishingStoresBothChoicesAndTheyOutliveARestart) {
    auto store = open();
    QStringList visited;
    {
        HelloScreenModel model(HelloScreenModel::Services{std::make_shared<StoreOnboardingSettings>(store), nullptr,
                                                          [&](const QString& location) { visited << location; }});
        EXPECT_FALSE(model.crashReports());
        model.skip();
        model.toggleCrashReports();
        // Waits for the whole finishing task, so both writes and the navigation are over before
        // the checks.
        test::waitFor(model.finish());
    }
    EXPECT_EQ(visited, QStringList({"/login"}));
    EXPECT_EQ(file().value("crash_reports").toBool(false), true);
    EXPECT_EQ(file().value("onboarded").toBool(false), true);
    auto again = open();
    EXPECT_TRUE(again->crashReportsEnabled());
    EXPECT_TRUE(again->onboarded());
}

TEST_F(OnboardingOnRealSettings, TheSplashMarksItselfSeenOnlyWhenItRunsToTheEnd) {
    auto store = open();
    test::FakeTickers tickers;
    {
        SplashOverlayModel torn(splashOver(store, tickers));
        torn.begin();
        torn.markReady();
        // One tick at half a second leaves the animation unfinished when the overlay is destroyed
        // at the end of the block.
        tickers.last()->deliver(500'000);
    }
    EXPECT_FALSE(store->splashSeen());
    {
        SplashOverlayModel overlay(splashOver(store, tickers));
        EXPECT_FALSE(overlay.splashSeenAtStart());
        overlay.begin();
        overlay.markReady();
        // Steps of 16,667 µs are about 60 frames a second. The 20 second bound ends the loop after
        // some 1,200 ticks if the overlay never closes, and the check after it then fails.
        for (qint64 us = 0; overlay.showing() && us < 20'000'000; us += 16'667) tickers.last()->deliver(us);
        EXPECT_FALSE(overlay.showing());
    }
    // The flag is written asynchronously, so the file is polled before a new store is opened on
    // it.
    ASSERT_TRUE(test::spinUntil([&] { return file().value("splash_seen").toBool(false); }));
    // The next start plays the short script.
    SplashOverlayModel next(splashOver(open(), tickers));
    EXPECT_TRUE(next.splashSeenAtStart());
    next.begin();
    // Compares addresses: the timeline must refer to the shared short script itself, not to an
    // equal copy.
    EXPECT_EQ(&next.animation()->timeline().script(), &shortSplashScript());
}

TEST_F(OnboardingOnRealSettings, LiveBackgroundOffTakesTheReducedPath) {
    auto store = open();
    // Both saves are awaited before the overlay is built, so it starts from the changed values.
    test::waitFor(store->saveLiveBackground(false));
    test::waitFor(store->saveSplashHaptics(false));
    test::FakeTickers tickers;
    SplashOverlayModel overlay(splashOver(store, tickers));
    overlay.begin();
    EXPECT_TRUE(overlay.animation()->reduced());
    EXPECT_FALSE(overlay.animation()->config().haptics);
}

}  // namespace
}  // namespace orvel::shell
