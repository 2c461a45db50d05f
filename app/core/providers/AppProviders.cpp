/*
 * Defines the core's shared providers: settings, crash reporting, timers, clock and appearance.
 * Those for services and time wrap process-wide objects, so an override can replace them; the
 * theme choice is derived from two other providers.
 */
#include "core/providers/AppProviders.h"

#include <stdexcept>

#include "core/async/Clock.h"
#include "core/crash/CrashLogStore.h"
#include "core/crash/CrashReporter.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"

namespace orvel {

const Provider<std::shared_ptr<SettingsStore>> settingsStoreProvider(QStringLiteral("settingsStoreProvider"),
                                                                     [](Ref&) -> std::shared_ptr<SettingsStore> {
                                                                         // Throwing makes a forgotten override show up at the
                                                                         // first read, rather than later as a null store.
                                                                         throw std::logic_error(
                                                                             "SettingsStore задаётся в main()");
                                                                     });

const Provider<std::shared_ptr<CrashReporter>> crashReporterProvider(QStringLiteral("crashReporterProvider"), [](Ref&) {
    auto log = std::make_shared<CrashLogStore>(std::make_shared<AsyncPreferences>(processPreferences()));
    // The reporter reads the system clock directly, so overriding clockProvider does not change
    // its times.
    return std::make_shared<CrashReporter>(std::move(log), [] { return systemClock().now(); });
});

const Provider<TimerFactory*> timersProvider(QStringLiteral("timersProvider"), [](Ref&) { return &systemTimers(); });

const Provider<std::function<QDateTime()>> clockProvider(QStringLiteral("clockProvider"), [](Ref&) {
    // Provides a function rather than a QDateTime, because a stored time would go stale; each call
    // reads the clock again.
    return std::function<QDateTime()>([] { return systemClock().now(); });
});

const NotifierProvider<LanguageNotifier> languageProvider(QStringLiteral("languageProvider"));
const NotifierProvider<ThemeModeNotifier> themeModeProvider(QStringLiteral("themeModeProvider"));
const NotifierProvider<LightPaletteNotifier> lightPaletteProvider(QStringLiteral("lightPaletteProvider"));
const NotifierProvider<LiveBackgroundNotifier> liveBackgroundProvider(QStringLiteral("liveBackgroundProvider"));

const Provider<ThemeChoice> themeChoiceProvider(QStringLiteral("themeChoiceProvider"), [](Ref& ref) {
    // Both inputs are watched, so a change in either one recomputes the choice.
    return themeChoiceOf(ref.watch(themeModeProvider), ref.watch(lightPaletteProvider));
});

}  // namespace orvel
