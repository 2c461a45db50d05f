#include "account/settings/AssistantSwitches.h"

#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"

namespace orvel::account {

const NotifierProvider<AssistantSwitchesNotifier> assistantSwitchesProvider(QStringLiteral("assistantSwitchesProvider"));

const Provider<std::function<QCoro::Task<>(bool)>> onDeviceModelSwitchProvider(
    QStringLiteral("onDeviceModelSwitchProvider"), [](Ref&) { return std::function<QCoro::Task<>(bool)>(); });

AssistantSwitchState AssistantSwitchesNotifier::build(Ref& ref) {
    store_ = ref.read(settingsStoreProvider);
    return {store_->onDeviceAiEnabled(), store_->cloudFallbackEnabled(), store_->wakeWordEnabled(),
            store_->wakeWordInBackground()};
}

QCoro::Task<> AssistantSwitchesNotifier::setOnDeviceAi(bool on) {
    std::shared_ptr<SettingsStore> store = store_;
    const std::function<QCoro::Task<>(bool)> model = ref().read(onDeviceModelSwitchProvider);
    AssistantSwitchState next = state();
    next.onDeviceAi = on;
    setState(next);
    co_await store->saveOnDeviceAi(on);
    if (model) co_await model(on);
}

QCoro::Task<> AssistantSwitchesNotifier::setCloudFallback(bool on) {
    std::shared_ptr<SettingsStore> store = store_;
    AssistantSwitchState next = state();
    next.cloudFallback = on;
    setState(next);
    co_await store->saveCloudFallback(on);
}

QCoro::Task<> AssistantSwitchesNotifier::setWakeWord(bool on) {
    std::shared_ptr<SettingsStore> store = store_;
    AssistantSwitchState next = state();
    next.wakeWord = on;
    setState(next);
    co_await store->saveWakeWord(on);
}

QCoro::Task<> AssistantSwitchesNotifier::setWakeWordInBackground(bool on) {
    std::shared_ptr<SettingsStore> store = store_;
    AssistantSwitchState next = state();
    next.wakeWordInBackground = on;
    setState(next);
    co_await store->saveWakeWordInBackground(on);
}

}  // namespace orvel::account
