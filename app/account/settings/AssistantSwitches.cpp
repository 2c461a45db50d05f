/*
 * Joins two sources into one switch state: the model switches come from the AI mode provider, the
 * wake-word switches from the settings store. Setters for the first pair only forward to the
 * mode's notifier, and the change comes back through the watch in build(). Setters for the second
 * pair go through setSwitch, which changes the state here itself.
 */
#include "account/settings/AssistantSwitches.h"

#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "ondevice/mode/AiModeController.h"

namespace orvel::account {

const NotifierProvider<AssistantSwitchesNotifier> assistantSwitchesProvider(
    QStringLiteral("assistantSwitchesProvider"));

AssistantSwitchState AssistantSwitchesNotifier::build(Ref& ref) {
    store_ = ref.read(settingsStoreProvider);
    // A mode change reruns build(), which also reads both wake-word values from the store again.
    const ondevice::AiModeState mode = ref.watch(ondevice::aiModeProvider);
    return {mode.onDevice, mode.cloudFallback, store_->wakeWordEnabled(), store_->wakeWordInBackground()};
}

QCoro::Task<> AssistantSwitchesNotifier::setOnDeviceAi(bool on) {
    return ref().notifier(ondevice::aiModeProvider).setOnDevice(on);
}

QCoro::Task<> AssistantSwitchesNotifier::setCloudFallback(bool on) {
    return ref().notifier(ondevice::aiModeProvider).setCloudFallback(on);
}

QCoro::Task<> AssistantSwitchesNotifier::setWakeWord(bool on) {
    return setSwitch(&AssistantSwitchState::wakeWord, on, &SettingsStore::saveWakeWord);
}

QCoro::Task<> AssistantSwitchesNotifier::setWakeWordInBackground(bool on) {
    return setSwitch(&AssistantSwitchState::wakeWordInBackground, on, &SettingsStore::saveWakeWordInBackground);
}

QCoro::Task<> AssistantSwitchesNotifier::setSwitch(bool AssistantSwitchState::*field, bool on,
                                                   QCoro::Task<> (SettingsStore::*save)(bool)) {
    // The local pointer keeps the store alive until the save has finished, even if the notifier is
    // gone by then.
    std::shared_ptr<SettingsStore> store = store_;
    AssistantSwitchState next = state();
    next.*field = on;
    setState(next);
    co_await ((*store).*save)(on);
}

}  // namespace orvel::account
