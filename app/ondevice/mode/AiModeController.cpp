/*
 * Holds the two mode switches as one state, seeded from the settings store, and passes the
 * on-device switch on to the model. A setter publishes the new state first, then awaits the store;
 * setOnDevice runs the model switch last.
 */
#include "ondevice/mode/AiModeController.h"

#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "ondevice/controller/OnDeviceModelController.h"

namespace orvel::ondevice {

const NotifierProvider<AiModeController> aiModeProvider(QStringLiteral("aiModeProvider"));

const Provider<std::function<QCoro::Task<>(bool)>> onDeviceModelSwitchProvider(
    QStringLiteral("onDeviceModelSwitchProvider"), [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        // A switch whose setting was stored after the container went does nothing.
        auto alive = std::make_shared<bool>(true);
        ref.onDispose([alive] { *alive = false; });
        return std::function<QCoro::Task<>(bool)>([container, alive](bool on) {
            // The flag is tested before the raw container pointer is used; once it is false, a
            // null controller is passed on.
            return switchOnDeviceModel(*alive ? container->read(onDeviceModelProvider) : nullptr, on);
        });
    });

AiModeState AiModeController::build(Ref& ref) {
    store_ = ref.read(settingsStoreProvider);
    return {store_->onDeviceAiEnabled(), store_->cloudFallbackEnabled()};
}

QCoro::Task<> AiModeController::setOnDevice(bool on) {
    // The switch and the store are taken into locals before the first co_await, so nothing after
    // it reads the notifier's members.
    const std::function<QCoro::Task<>(bool)> model = ref().read(onDeviceModelSwitchProvider);
    std::shared_ptr<SettingsStore> store = store_;
    AiModeState next = state();
    next.onDevice = on;
    setState(next);
    co_await store->saveOnDeviceAi(on);
    if (model) co_await model(on);
}

QCoro::Task<> AiModeController::setCloudFallback(bool on) {
    std::shared_ptr<SettingsStore> store = store_;
    AiModeState next = state();
    next.cloudFallback = on;
    setState(next);
    co_await store->saveCloudFallback(on);
}

}  // namespace orvel::ondevice
