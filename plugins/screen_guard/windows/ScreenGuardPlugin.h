#pragma once

#include <memory>

#include "platform/win32/EngineEmbedding.h"
#include "platform/win32/MethodChannel.h"

namespace orvel_screen_guard {

// Serves "orvel/screen_guard" on Windows: "enable" keeps the main window out of screen captures
// through its display affinity, "disable" lets captures see it again, and "isCaptured" is always
// false, since the system tells no program about an ongoing capture.
class OrvelScreenGuardPlugin : public orvel::host::win32::Plugin {
public:
    explicit OrvelScreenGuardPlugin(orvel::host::win32::PluginRegistrar* registrar);
    ~OrvelScreenGuardPlugin() override;

    void HandleScreenGuardCall(const orvel::host::win32::MethodCall& call,
                               std::unique_ptr<orvel::host::win32::MethodResult> result);
    void AttachChannel(std::unique_ptr<orvel::host::win32::MethodChannel> channel);

private:
    // The main top-level window above the engine's view; none without a view or its window.
    HWND mainWindow() const;

    orvel::host::win32::PluginRegistrar* registrar_;
    std::unique_ptr<orvel::host::win32::MethodChannel> channel_;
};

void registerScreenGuardPlugin(orvel::host::win32::PluginRegistrar* registrar);

}  // namespace orvel_screen_guard
