#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "foundation/desktop/VoiceEntryHost.h"
#include "foundation/notifications/PushService.h"
#include "foundation/providers/Providers.h"
#include "foundation/shell/SplashGate.h"

namespace orvel {

// What later areas plug into the shell at start; an empty slot keeps the shell's own behaviour.
struct ShellHooks {
    // Account: a push registrar for the signed-in session, or null without an API client.
    PushRegistrarFactory pushRegistrar;
    // On-device model: installs a dropped ".gguf" file.
    std::function<void(const QString& path)> importModel;
    // Assistant: a press of the global hotkey (without one, the assistant's chat is pushed).
    std::function<void()> askAssistantFromHotkey;
    // Assistant: the application went to the foreground or the background (wake-word mode).
    std::function<void(AppVisibility)> visibilityChanged;
};

extern const Provider<std::shared_ptr<ShellHooks>> shellHooksProvider;
extern const Provider<std::shared_ptr<PushService>> pushServiceProvider;

// The profile name shown by the profile entry; the account area keeps it current.
class ProfileNameNotifier : public Notifier<QString> {
public:
    QString build(Ref&) override { return {}; }
    void set(const QString& name) { setState(name); }
};
extern const NotifierProvider<ProfileNameNotifier> profileNameProvider;

// The per-user local store's opening state for the splash; the data area keeps it current.
class LocalStoreStateNotifier : public Notifier<LocalStoreState> {
public:
    LocalStoreState build(Ref&) override { return LocalStoreState::Loading; }
    void set(LocalStoreState state) { setState(state); }
};
extern const NotifierProvider<LocalStoreStateNotifier> localStoreStateProvider;

}  // namespace orvel
