#pragma once

#include <QMetaObject>

#include "core/providers/Providers.h"
#include "ondevice/controller/OnDeviceModelController.h"

namespace orvel::ondevice {

// The state of the controller from `onDeviceModelProvider` as it changes, for providers that follow
// the model; building it starts the controller.
class OnDeviceStateNotifier : public Notifier<OnDeviceState> {
public:
    OnDeviceState build(Ref& ref) override;

private:
    QMetaObject::Connection connection_;
};
extern const NotifierProvider<OnDeviceStateNotifier> onDeviceStateProvider;

}  // namespace orvel::ondevice
