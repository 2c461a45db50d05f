#include "account/settings/AssistantSwitches.h"

#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "ondevice/controller/OnDeviceModelController.h"

namespace orvel::account {

const NotifierProvider<AssistantSwitchesNotifier> assistantSwitchesProvider(QStringLiteral("assistantSwitchesProvider"));

const Provider<std::function<QCoro::Task<>(bool)>> onDeviceModelSwitchProvider(
    QStringLiteral("onDeviceModelSwitchProvider"), [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        return std::function<QCoro::Task<>(bool)>(
            [container](bool on) { return switchOnDeviceModel(container->read(onDeviceModelProvider), on); });
    });

AssistantSwitchState AssistantSwitchesNotifier::build(Ref& ref) {
    store_ = ref.read(settingsStoreProvider);
    return {store_->onDeviceAiEnabled(), store_->cloudFallbackEnabled(), store_->wakeWordEnabled(),
            store_->wakeWordInBackground()};
}

QCoro::Task<> AssistantSwitchesNotifier::setOnDeviceAi(bool on) {
    const std::function<QCoro::Task<>(bool)> model = ref().read(onDeviceModelSwitchProvider);
    co_await setSwitch(&AssistantSwitchState::onDeviceAi, on, &SettingsStore::saveOnDeviceAi);
    if (model) co_await model(on);
}

QCoro::Task<> AssistantSwitchesNotifier::setCloudFallback(bool on) {
    return setSwitch(&AssistantSwitchState::cloudFallback, on, &SettingsStore::saveCloudFallback);
}

QCoro::Task<> AssistantSwitchesNotifier::setWakeWord(bool on) {
    return setSwitch(&AssistantSwitchState::wakeWord, on, &SettingsStore::saveWakeWord);
}

QCoro::Task<> AssistantSwitchesNotifier::setWakeWordInBackground(bool on) {
    return setSwitch(&AssistantSwitchState::wakeWordInBackground, on, &SettingsStore::saveWakeWordInBackground);
}

QCoro::Task<> AssistantSwitchesNotifier::setSwitch(bool AssistantSwitchState::*field, bool on,
                                                   QCoro::Task<> (SettingsStore::*save)(bool)) {
    std::shared_ptr<SettingsStore> store = store_;
    AssistantSwitchState next = state();
    next.*field = on;
    setState(next);
    co_await ((*store).*save)(on);
}

}  // namespace orvel::account
