/*
 * Mirrors the controller's state into a notifier, so that providers watching it rebuild on each
 * change.
 */
#include "ondevice/controller/OnDeviceStateProvider.h"

namespace orvel::ondevice {

OnDeviceState OnDeviceStateNotifier::build(Ref& ref) {
    // A rebuild may bring another controller, so the old signal link is cut before a new one
    // replaces it.
    QObject::disconnect(connection_);
    const std::shared_ptr<OnDeviceModelController> controller = ref.watch(onDeviceModelProvider);
    if (!controller) return OnDeviceState::serverOnly;
    connection_ =
        QObject::connect(controller.get(), &OnDeviceModelController::stateChanged, [this, source = controller.get()] {
            if (mounted()) setState(source->state());
        });
    ref.onDispose([this] { QObject::disconnect(connection_); });
    return controller->state();
}

const NotifierProvider<OnDeviceStateNotifier> onDeviceStateProvider(QStringLiteral("onDeviceStateProvider"));

}  // namespace orvel::ondevice
