/*
 * Connects the settings that the UI watches to the settings store. Building a notifier fetches the
 * store and reads the starting value from it, so build has to run before any selection. A
 * selection publishes the new state first and then awaits the store's save. The concrete notifiers
 * supply only the read and the save method, and the shared template keeps the order.
 */
#include "core/settings/SettingsNotifiers.h"

#include <optional>

#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"

namespace orvel {

template <class State>
State SettingNotifier<State>::build(Ref& ref) {
    // Read, not watched: later changes made around the selectors are not seen (the store never changes).
    store_ = ref.read(settingsStoreProvider);
    return readFrom(*store_);
}

template <class State>
QCoro::Task<> SettingNotifier<State>::select(State next, QCoro::Task<> (SettingsStore::*save)(State)) {
    // This copy lives in the coroutine frame and keeps the store alive until the save ends, even
    // if the notifier goes away.
    std::shared_ptr<SettingsStore> store = store_;
    this->setState(next);
    co_await ((*store).*save)(next);
}

// The template bodies are in this file, so a notifier with a new state type needs its own line
// here.
template class SettingNotifier<AppLanguage>;
template class SettingNotifier<ThemeMode>;
template class SettingNotifier<OrvelThemeKind>;
template class SettingNotifier<bool>;

QCoro::Task<> LanguageNotifier::selectLanguage(AppLanguage language) {
    return select(language, &SettingsStore::saveLanguage);
}
AppLanguage LanguageNotifier::readFrom(const SettingsStore& store) const { return store.language(); }

QCoro::Task<> ThemeModeNotifier::selectThemeMode(ThemeMode mode) { return select(mode, &SettingsStore::saveThemeMode); }
ThemeMode ThemeModeNotifier::readFrom(const SettingsStore& store) const { return store.themeMode(); }

QCoro::Task<> LightPaletteNotifier::selectLightPalette(OrvelThemeKind kind) {
    return select(kind, &SettingsStore::saveLightPalette);
}
OrvelThemeKind LightPaletteNotifier::readFrom(const SettingsStore& store) const { return store.lightPalette(); }

QCoro::Task<> LiveBackgroundNotifier::selectLiveBackground(bool on) {
    return select(on, &SettingsStore::saveLiveBackground);
}
bool LiveBackgroundNotifier::readFrom(const SettingsStore& store) const { return store.liveBackgroundEnabled(); }

QCoro::Task<> selectThemeChoice(ProviderContainer& container, ThemeChoice choice) {
    const ThemeSelection selection = themeSelectionFor(choice);
    std::optional<QCoro::Task<>> palette;
    if (selection.lightPalette)
        palette.emplace(container.notifier(lightPaletteProvider).selectLightPalette(*selection.lightPalette));
    // QCoro tasks start when called, so the mode has changed and its save has begun before the
    // palette is awaited. If the palette's save throws, the mode's result is not awaited, but its
    // new state stays.
    QCoro::Task<> mode = container.notifier(themeModeProvider).selectThemeMode(selection.mode);
    if (palette) co_await std::move(*palette);
    co_await std::move(mode);
}

}  // namespace orvel
