#pragma once

#include <memory>

#include "orvel/engine/MethodChannel.h"
#include "orvel/engine/Plugin.h"

namespace orvel_screen_guard {

// Serves "orvel/screen_guard". On this platform no window can be kept out of screen captures, so
// "enable" answers false and nothing is ever reported as captured.
class OrvelScreenGuardPlugin : public orvel::engine::Plugin {
public:
    explicit OrvelScreenGuardPlugin(orvel::engine::PluginRegistrar* registrar);
    ~OrvelScreenGuardPlugin() override;

    void HandleScreenGuardCall(const orvel::engine::MethodCall& call,
                               std::unique_ptr<orvel::engine::MethodResult> result);
    void AttachChannel(std::unique_ptr<orvel::engine::MethodChannel> channel);

private:
    orvel::engine::PluginRegistrar* registrar_;
    std::unique_ptr<orvel::engine::MethodChannel> channel_;
};

void registerScreenGuardPlugin(orvel::engine::PluginRegistrar* registrar);

}  // namespace orvel_screen_guard
