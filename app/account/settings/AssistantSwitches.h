#pragma once

#include <QCoroTask>
#include <memory>

#include "core/providers/Providers.h"

namespace orvel {
class SettingsStore;
}

namespace orvel::account {

// The switches of the on-device AI screen, each backed by its setting.
struct AssistantSwitchState {
    bool onDeviceAi = true;             // ondevice_ai
    bool cloudFallback = true;          // cloud_fallback
    bool wakeWord = false;              // wake_word
    bool wakeWordInBackground = false;  // wake_word_bg
    friend bool operator==(const AssistantSwitchState&, const AssistantSwitchState&) = default;
};

// Sets a field at once (watchers rebuild), then writes its key. The two model switches are the AI mode
// of the on-device area (aiModeProvider), which also loads or frees the model.
class AssistantSwitchesNotifier : public Notifier<AssistantSwitchState> {
public:
    AssistantSwitchState build(Ref& ref) override;

    QCoro::Task<> setOnDeviceAi(bool on);
    QCoro::Task<> setCloudFallback(bool on);
    QCoro::Task<> setWakeWord(bool on);
    QCoro::Task<> setWakeWordInBackground(bool on);

private:
    // Shows the switch at once, then stores it.
    QCoro::Task<> setSwitch(bool AssistantSwitchState::*field, bool on, QCoro::Task<> (SettingsStore::*save)(bool));

    std::shared_ptr<SettingsStore> store_;
};

extern const NotifierProvider<AssistantSwitchesNotifier> assistantSwitchesProvider;

}  // namespace orvel::account
