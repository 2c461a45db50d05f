/*
 * Switches the capture protection of the engine's top-level window through method channel calls.
 * Registration goes from the C entry point to registerScreenGuardPlugin, which attaches the
 * channel before the registrar takes the plugin over. Each "enable" or "disable" looks the window
 * up again and builds a temporary Win32ScreenGuard on it, so no window handle is kept between
 * calls.
 */
#include "ScreenGuardPlugin.h"

#include "orvel_screen_guard_plugin/ScreenGuardPluginCApi.h"
#include "platform/win32/Win32ScreenGuard.h"

namespace orvel_screen_guard {

using orvel::host::win32::MethodCall;
using orvel::host::win32::MethodChannel;
using orvel::host::win32::MethodResult;
using orvel::host::win32::Win32ScreenGuard;

OrvelScreenGuardPlugin::OrvelScreenGuardPlugin(orvel::host::win32::PluginRegistrar* registrar)
    : registrar_(registrar) {}

OrvelScreenGuardPlugin::~OrvelScreenGuardPlugin() {
    // The handler captures `this`, so it is replaced by an empty one before the members go. The
    // channel is null if AttachChannel never ran.
    if (channel_) channel_->setMethodCallHandler({});
}

void OrvelScreenGuardPlugin::AttachChannel(std::unique_ptr<MethodChannel> channel) {
    channel_ = std::move(channel);
    channel_->setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        HandleScreenGuardCall(call, std::move(result));
    });
}

HWND OrvelScreenGuardPlugin::mainWindow() const {
    orvel::host::win32::EngineView* view = registrar_->view();
    if (view == nullptr) return nullptr;
    HWND window = view->windowHandle();
    if (window == nullptr) return nullptr;
    // The view's handle may belong to a child window; GA_ROOT climbs the parent chain to the
    // top-level one, the only kind that accepts a display affinity.
    return GetAncestor(window, GA_ROOT);
}

void OrvelScreenGuardPlugin::HandleScreenGuardCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "enable") {
        HWND window = mainWindow();
        // Without a window no guard is built and the answer is false; otherwise the answer is the
        // guard's own result.
        result->success(window != nullptr && Win32ScreenGuard(window).enable());
    } else if (call.method == "disable") {
        HWND window = mainWindow();
        result->success(window != nullptr && Win32ScreenGuard(window).disable());
    } else if (call.method == "isCaptured") {
        result->success(false);
    } else {
        result->notImplemented();
    }
}

void registerScreenGuardPlugin(orvel::host::win32::PluginRegistrar* registrar) {
    auto channel = std::make_unique<MethodChannel>(registrar->messenger(), "orvel/screen_guard");
    auto plugin = std::make_unique<OrvelScreenGuardPlugin>(registrar);
    plugin->AttachChannel(std::move(channel));
    registrar->addPlugin(std::move(plugin));
}

}  // namespace orvel_screen_guard

extern "C" void OrvelScreenGuardPluginCApiRegisterWithRegistrar(OrvelPluginRegistrarRef registrar) {
    if (auto* r = orvel::host::win32::PluginRegistrar::fromHandle(registrar))
        orvel_screen_guard::registerScreenGuardPlugin(r);
}
