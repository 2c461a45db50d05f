/*
 * Checks how the providers for language, theme and live background sit on top of the settings
 * store. A value travels from a JSON file through PreferencesStore and SettingsStore into a
 * ProviderContainer, where the store is injected as an override; the selectors change the
 * provider's state first and then send the value back down to the file. The store must be loaded
 * before the container is built, because the container receives the finished object.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/crash/CrashReporter.h"
#include "core/providers/AppProviders.h"
#include "core/providers/Providers.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "support/AwaitTask.h"

using namespace orvel;

namespace {

// Holds the whole chain from file to container; start() may be called repeatedly within one test,
// over the same folder, to imitate restarts.
class SettingsProvidersTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("preferences.json")); }

    // One run of the program: a store loaded from the file and a container around it.
    void start(const QJsonObject& initial = {}) {
        // Released from the outside in, before the file is touched: the container refers to the
        // store, and the store works on the preferences.
        container_.reset();
        store_.reset();
        prefs_.reset();
        // An empty object leaves the file as it is, so a second start() without arguments sees
        // what the first run saved.
        if (!initial.isEmpty()) {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(initial).toJson());
        }
        prefs_ = std::make_shared<PreferencesStore>(path());
        // Loading is a coroutine; waitFor runs it to its end, so the override below gets a store
        // that already holds the file's values.
        store_ = orvel::test::waitFor(SettingsStore::load(std::make_shared<AsyncPreferences>(prefs_)));
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settingsStoreProvider.overrideWithValue(store_));
        container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    QTemporaryDir dir_;
    std::shared_ptr<PreferencesStore> prefs_;
    std::shared_ptr<SettingsStore> store_;
    std::unique_ptr<ProviderContainer> container_;
};

TEST(SettingsProvidersWithoutMain, SettingsStoreMustBeInjectedWhileTheReporterBuildsItself) {
    QTemporaryDir dir;
    // Set before the container builds anything, so a provider that looks the variable up finds the
    // temporary folder.
    qputenv("ORVEL_DATA_DIR", dir.path().toUtf8());
    ProviderContainer container;
    try {
        container.read(settingsStoreProvider);
        ADD_FAILURE() << "no error without the injected store";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "SettingsStore задаётся в main()");
    }
    // The language provider gets its first state from the store, so the error of the missing
    // override comes through here as well.
    EXPECT_THROW(container.read(languageProvider), std::exception);
    const auto reporter = container.read(crashReporterProvider);
    ASSERT_TRUE(reporter);
    EXPECT_TRUE(reporter->writeChain().isFinished());
    // A second read returns the same object: the container builds the reporter once and keeps it.
    EXPECT_EQ(container.read(crashReporterProvider), reporter);
    const QDateTime now = container.read(clockProvider)();
    // Five seconds of tolerance in either direction, since the two times are taken one after the
    // other.
    EXPECT_LT(std::abs(now.msecsTo(QDateTime::currentDateTime())), 5000);
    qunsetenv("ORVEL_DATA_DIR");
}

TEST_F(SettingsProvidersTest, InitialStatesComeFromTheSettings) {
    start({{"language", "en"}, {"theme", "dark"}, {"theme_light", "warm"}, {"live_background", false}});
    EXPECT_EQ(container_->read(languageProvider), AppLanguage::En);
    EXPECT_EQ(container_->read(themeModeProvider), ThemeMode::Dark);
    EXPECT_EQ(container_->read(lightPaletteProvider), OrvelThemeKind::Warm);
    EXPECT_FALSE(container_->read(liveBackgroundProvider));
    // The mode decides first: with Dark the result is Dark although the light palette is Warm.
    EXPECT_EQ(container_->read(themeChoiceProvider), ThemeChoice::Dark);
}

TEST_F(SettingsProvidersTest, SelectorsChangeStateAtOnceThenPersist) {
    start();
    EXPECT_EQ(container_->read(languageProvider), AppLanguage::System);
    std::vector<AppLanguage> seen;
    // The listener is not called for the state that exists when it is attached, which is why seen
    // holds just En after one change.
    auto sub = container_->listen(
        languageProvider, [&](const std::optional<AppLanguage>&, const AppLanguage& next) { seen.push_back(next); });
    // The task is kept rather than awaited, so the checks that follow see the state while the
    // write is still pending.
    QCoro::Task<> write = container_->notifier(languageProvider).selectLanguage(AppLanguage::En);
    EXPECT_EQ(container_->read(languageProvider), AppLanguage::En);  // before the write has finished
    EXPECT_EQ(seen, std::vector<AppLanguage>{AppLanguage::En});
    orvel::test::waitFor(std::move(write));
    EXPECT_EQ(prefs_->get(QStringLiteral("language")), QJsonValue("en"));
    orvel::test::waitFor(container_->notifier(languageProvider).selectLanguage(AppLanguage::System));
    // System has no stored text of its own; choosing it removes the key.
    EXPECT_FALSE(prefs_->contains(QStringLiteral("language")));
    orvel::test::waitFor(container_->notifier(liveBackgroundProvider).selectLiveBackground(false));
    EXPECT_EQ(prefs_->get(QStringLiteral("live_background")), QJsonValue(false));
}

TEST_F(SettingsProvidersTest, NotifiersReadTheirStateOnce) {
    start();
    EXPECT_EQ(container_->read(themeModeProvider), ThemeMode::System);
    // Writing straight to the store goes past the notifier, which took its state at the first read
    // above. A change that the interface must see has to go through the notifier.
    orvel::test::waitFor(store_->saveThemeMode(ThemeMode::Dark));
    EXPECT_EQ(container_->read(themeModeProvider), ThemeMode::System);
}

// Each choice is applied to a fresh run that starts with light and warm, then compared with the
// providers' state and with the stored keys.
TEST_F(SettingsProvidersTest, ThemeChoiceMapsBackPaletteFirst) {
    struct Case {
        ThemeChoice choice;
        ThemeMode mode;
        OrvelThemeKind palette;
        const char* storedTheme;  // null: key removed
        const char* storedPalette;
    };
    const Case cases[] = {
        {ThemeChoice::System, ThemeMode::System, OrvelThemeKind::Day, nullptr, "day"},
        {ThemeChoice::Dark, ThemeMode::Dark, OrvelThemeKind::Warm, "dark", "warm"},  // the palette stays
        {ThemeChoice::Warm, ThemeMode::Light, OrvelThemeKind::Warm, "light", "warm"},
        {ThemeChoice::Day, ThemeMode::Light, OrvelThemeKind::Day, "light", "day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        start({{"theme", "light"}, {"theme_light", "warm"}});
        std::vector<QString> order;
        auto paletteSub = container_->listen(
            lightPaletteProvider,
            [&](const std::optional<OrvelThemeKind>&, const OrvelThemeKind&) { order.push_back("palette"); });
        auto modeSub = container_->listen(
            themeModeProvider, [&](const std::optional<ThemeMode>&, const ThemeMode&) { order.push_back("mode"); });
        orvel::test::waitFor(selectThemeChoice(*container_, c.choice));
        EXPECT_EQ(container_->read(themeModeProvider), c.mode);
        EXPECT_EQ(container_->read(lightPaletteProvider), c.palette);
        EXPECT_EQ(container_->read(themeChoiceProvider), c.choice);
        // From light and warm, System is the one choice that moves both values, Warm to Day and
        // Light to System, so it is the case that shows the order. Dark changes the mode alone,
        // Day the palette alone, and Warm neither.
        if (order.size() == 2) {
            EXPECT_EQ(order.front(), QStringLiteral("palette"));
        }
        // For System the expected value is an empty optional, which means that the key is gone,
        // not that it holds an empty text.
        EXPECT_EQ(prefs_->get(QStringLiteral("theme")),
                  c.storedTheme ? std::optional<QJsonValue>(QJsonValue(c.storedTheme)) : std::nullopt);
        EXPECT_EQ(prefs_->get(QStringLiteral("theme_light")), QJsonValue(c.storedPalette));
    }
}

TEST_F(SettingsProvidersTest, ChangedLanguageSurvivesARestart) {
    start();
    orvel::test::waitFor(container_->notifier(languageProvider).selectLanguage(AppLanguage::En));
    orvel::test::waitFor(container_->notifier(lightPaletteProvider).selectLightPalette(OrvelThemeKind::Warm));
    start();
    EXPECT_EQ(container_->read(languageProvider), AppLanguage::En);
    EXPECT_EQ(container_->read(lightPaletteProvider), OrvelThemeKind::Warm);
}

TEST_F(SettingsProvidersTest, FailedWriteReachesTheCallerWithStateChanged) {
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where a folder would be needed, so writes under this path fail. The
    // chain is built by hand because start() uses the fixture's own path.
    prefs_ = std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("blocker/preferences.json")));
    store_ = orvel::test::waitFor(SettingsStore::load(std::make_shared<AsyncPreferences>(prefs_)));
    std::vector<ProviderOverride> overrides;
    overrides.push_back(settingsStoreProvider.overrideWithValue(store_));
    ProviderContainer container(std::move(overrides));
    // The error arrives when the task is awaited, after the state has changed; the caller has to
    // handle it, and the new language stays in force for this run.
    EXPECT_THROW(orvel::test::waitFor(container.notifier(languageProvider).selectLanguage(AppLanguage::Ru)),
                 SettingsWriteError);
    EXPECT_EQ(container.read(languageProvider), AppLanguage::Ru);
}

}  // namespace
