#pragma once

#include <QCoroTask>
#include <memory>

#include "core/providers/NotifierProvider.h"
#include "core/settings/SettingsTypes.h"

namespace orvel {

class ProviderContainer;
class SettingsStore;

// A setting shown to the UI: the initial state is read once from the settings store when first used;
// a selector sets the state at once (watchers rebuild) and then awaits the write, whose failure it
// passes on.
template <class State>
class SettingNotifier : public Notifier<State> {
public:
    State build(Ref& ref) override;

protected:
    virtual State readFrom(const SettingsStore& store) const = 0;
    QCoro::Task<> select(State next, QCoro::Task<> (SettingsStore::*save)(State));

private:
    std::shared_ptr<SettingsStore> store_;
};

class LanguageNotifier : public SettingNotifier<AppLanguage> {
public:
    QCoro::Task<> selectLanguage(AppLanguage language);

protected:
    AppLanguage readFrom(const SettingsStore& store) const override;
};

class ThemeModeNotifier : public SettingNotifier<ThemeMode> {
public:
    QCoro::Task<> selectThemeMode(ThemeMode mode);

protected:
    ThemeMode readFrom(const SettingsStore& store) const override;
};

class LightPaletteNotifier : public SettingNotifier<OrvelThemeKind> {
public:
    QCoro::Task<> selectLightPalette(OrvelThemeKind kind);

protected:
    OrvelThemeKind readFrom(const SettingsStore& store) const override;
};

class LiveBackgroundNotifier : public SettingNotifier<bool> {
public:
    QCoro::Task<> selectLiveBackground(bool on);

protected:
    bool readFrom(const SettingsStore& store) const override;
};

// The appearance picker's choice applied back: the light palette first (when the choice sets one),
// then the theme mode; both states change at once, then both writes are awaited.
QCoro::Task<> selectThemeChoice(ProviderContainer& container, ThemeChoice choice);

}  // namespace orvel
