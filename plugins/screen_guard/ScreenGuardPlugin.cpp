/*
 * Answers screen guard calls on the method channel without changing the window. The C entry point
 * turns the engine's handle into a registrar, and registerScreenGuardPlugin then builds the
 * channel, binds it to a new plugin and gives the plugin to the registrar. After that, calls on
 * the channel land in HandleScreenGuardCall, which looks at the registrar's view afresh each time.
 */
#include "ScreenGuardPlugin.h"

#include <QQuickWindow>

#include "orvel/engine/ViewController.h"
#include "orvel_screen_guard_plugin/ScreenGuardPluginCApi.h"

namespace orvel_screen_guard {

using orvel::engine::MethodCall;
using orvel::engine::MethodChannel;
using orvel::engine::MethodResult;

OrvelScreenGuardPlugin::OrvelScreenGuardPlugin(orvel::engine::PluginRegistrar* registrar) : registrar_(registrar) {}

OrvelScreenGuardPlugin::~OrvelScreenGuardPlugin() = default;

void OrvelScreenGuardPlugin::AttachChannel(std::unique_ptr<MethodChannel> channel) {
    channel_ = std::move(channel);
    // The handler holds a bare `this`. Handing the plugin's unique_ptr to the registrar later
    // leaves the object at the same address, so the pointer stays valid.
    channel_->setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        HandleScreenGuardCall(call, std::move(result));
    });
}

void OrvelScreenGuardPlugin::HandleScreenGuardCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
    // The view is tested first, so window() is not called on a null view.
    const bool hasWindow = registrar_->view() && registrar_->view()->window();
    if (call.method == QLatin1String("enable")) {
        // No display-affinity control exists here: the window stays capturable.
        result->success(false);
    } else if (call.method == QLatin1String("disable")) {
        // The window is never protected, so it is in the normal state whenever it exists.
        result->success(hasWindow);
    } else if (call.method == QLatin1String("isCaptured")) {
        result->success(false);
    } else {
        result->notImplemented();
    }
}

void registerScreenGuardPlugin(orvel::engine::PluginRegistrar* registrar) {
    auto channel = std::make_unique<MethodChannel>(registrar->messenger(), QStringLiteral("orvel/screen_guard"));
    auto plugin = std::make_unique<OrvelScreenGuardPlugin>(registrar);
    plugin->AttachChannel(std::move(channel));
    registrar->addPlugin(std::move(plugin));
}

}  // namespace orvel_screen_guard

extern "C" void OrvelScreenGuardPluginCApiRegisterWithRegistrar(OrvelPluginRegistrarRef registrar) {
    if (auto* r = orvel::engine::PluginRegistrar::fromHandle(registrar))
        orvel_screen_guard::registerScreenGuardPlugin(r);
}
