#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

#include "core/async/Clock.h"
#include "core/providers/NotifierProvider.h"
#include "core/providers/Provider.h"
#include "core/settings/SettingsNotifiers.h"
#include "core/settings/SettingsTypes.h"

namespace orvel {

class CrashReporter;
class SettingsStore;

// The application-wide providers of the core. main() overrides exactly two of them:
// settingsStoreProvider and crashReporterProvider, in that order.

// Injected in main(); its own body fails with "SettingsStore задаётся в main()".
extern const Provider<std::shared_ptr<SettingsStore>> settingsStoreProvider;
// Injected in main(); its own body builds a reporter over the process preferences and the system clock.
extern const Provider<std::shared_ptr<CrashReporter>> crashReporterProvider;
// Timers of every timed behaviour; tests override it with fake time.
extern const Provider<TimerFactory*> timersProvider;
// The current local time.
extern const Provider<std::function<QDateTime()>> clockProvider;

extern const NotifierProvider<LanguageNotifier> languageProvider;
extern const NotifierProvider<ThemeModeNotifier> themeModeProvider;
extern const NotifierProvider<LightPaletteNotifier> lightPaletteProvider;
extern const NotifierProvider<LiveBackgroundNotifier> liveBackgroundProvider;
// What the appearance picker shows, from the theme mode and the light palette.
extern const Provider<ThemeChoice> themeChoiceProvider;

}  // namespace orvel
