#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "core/providers/Providers.h"

namespace orvel {
class SettingsStore;
}

namespace orvel::ondevice {

// Where the assistant's language model runs: on this computer (ondevice_ai) and, when that fails,
// on the server (cloud_fallback). Both are on while unset.
struct AiModeState {
    bool onDevice = true;
    bool cloudFallback = true;
    friend bool operator==(const AiModeState&, const AiModeState&) = default;
};

// Each setter shows the new value at once (watchers rebuild), then writes its setting; the on-device
// setter then loads the model when turned on or frees it when turned off.
class AiModeController : public Notifier<AiModeState> {
public:
    AiModeState build(Ref& ref) override;

    QCoro::Task<> setOnDevice(bool on);
    QCoro::Task<> setCloudFallback(bool on);

private:
    std::shared_ptr<SettingsStore> store_;
};

extern const NotifierProvider<AiModeController> aiModeProvider;

// What turning the on-device mode does to the model: on fetches the manifest and starts the model,
// off stops a download and frees it. Tests replace it.
extern const Provider<std::function<QCoro::Task<>(bool on)>> onDeviceModelSwitchProvider;

}  // namespace orvel::ondevice
