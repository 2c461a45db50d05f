/*
 * Connects the application's two method channels to the desktop services in platform_. Calls come
 * in through HandleDesktopCall and HandleHotkeyCall, which pick a service by method name and
 * answer through the result object; drops, notification clicks and hotkey presses go the other way
 * as invokeMethod calls. A service may be null, and each use is guarded for that. The callbacks
 * hold a plain `this` and use the channels, so the order of teardown in the destructor matters.
 */
#include "platform/win32/DesktopIntegration.h"

namespace orvel::host::win32 {

namespace {

EncodableValue pathList(const PathList& paths) {
    EncodableList list;
    for (const std::string& path : paths) {
        // Paths past the limit are dropped without an error; this holds for dropped, picked and
        // clipboard files alike.
        if (list.size() == kMaxPaths) break;
        list.emplace_back(path);
    }
    return list;
}

}  // namespace

DesktopIntegration::DesktopIntegration(HWND window, BinaryMessenger* messenger, Win32DesktopPlatform platform)
    : window_(window), platform_(std::move(platform)) {
    channel_ = std::make_unique<MethodChannel>(messenger, kChannel);
    channel_->setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        HandleDesktopCall(call, std::move(result));
    });
    hotkeyChannel_ = std::make_unique<MethodChannel>(messenger, kHotkeyChannel);
    hotkeyChannel_->setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        HandleHotkeyCall(call, std::move(result));
    });
    if (platform_.drops) {
        platform_.drops->onDrop = [this](const PathList& paths) {
            channel_->invokeMethod("onDrop", EncodableMap{{EncodableValue("paths"), pathList(paths)}});
        };
    }
    if (platform_.tray) {
        platform_.tray->onOpen = [this] { ShowAndFocusWindow(); };
        // Quitting destroys the window directly instead of sending it a close request, which a
        // window may answer by staying open.
        platform_.tray->onQuit = [this] { DestroyWindow(window_); };
        platform_.tray->onClick = [this](const std::string& tag) {
            channel_->invokeMethod("onNotificationClick", EncodableMap{{EncodableValue("tag"), EncodableValue(tag)}});
        };
    }
    if (platform_.hotkey) platform_.hotkey->onPressed = [this] { hotkeyChannel_->invokeMethod("pressed", {}); };
}

DesktopIntegration::~DesktopIntegration() {
    // The tray and the hotkey go before the channels because their callbacks send through them.
    // The call handlers are cleared next, since they capture `this`.
    platform_.tray.reset();
    if (platform_.hotkey) platform_.hotkey->release();
    channel_->setMethodCallHandler({});
    hotkeyChannel_->setMethodCallHandler({});
    hotkeyChannel_.reset();
    channel_.reset();
}

void DesktopIntegration::ShowAndFocusWindow() { showAndFocusWindow(window_); }

MessageResult DesktopIntegration::HandleDesktopWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return platform_.handleWindowMessage(window, message, wparam, lparam);
}

void DesktopIntegration::HandleDesktopCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
    const std::string& method = call.method;
    const EncodableValue& arguments = call.arguments;
    if (method == "notify") {
        // Without a tray the notification is skipped, yet the caller is still told true.
        if (platform_.tray)
            platform_.tray->show(readStringArg(arguments, "title"), readStringArg(arguments, "body"),
                                 readStringArg(arguments, "tag"));
        result->success(true);
    } else if (method == "setAutostart") {
        // The && gives false for a missing service and otherwise the service's own result, so the
        // caller cannot tell the two apart. The calls to the shell below follow the same pattern.
        result->success(platform_.autostart && platform_.autostart->setEnabled(readBoolArg(arguments, "enabled")));
    } else if (method == "autostart") {
        result->success(platform_.autostart && platform_.autostart->isEnabled());
    } else if (method == "focus") {
        ShowAndFocusWindow();
        result->success(true);
    } else if (method == "pickFiles") {
        const FilePickRequest request = filePickRequestFor(readStringArg(arguments, "kind"));
        // The reply is sent only after pick() returns. Without a picker the answer is an empty
        // list, not an error.
        result->success(pathList(platform_.picker ? platform_.picker->pick(request) : PathList()));
    } else if (method == "reveal") {
        result->success(platform_.shell && platform_.shell->reveal(readStringArg(arguments, "path")));
    } else if (method == "open") {
        result->success(platform_.shell && platform_.shell->openUrl(readStringArg(arguments, "target")));
    } else if (method == "openWith") {
        result->success(platform_.shell && platform_.shell->openWith(readStringArg(arguments, "path")));
    } else if (method == "clipboardFiles") {
        result->success(pathList(platform_.clipboard ? platform_.clipboard->files() : PathList()));
    } else if (method == "clipboardImage") {
        std::optional<std::vector<std::uint8_t>> image =
            platform_.clipboard ? platform_.clipboard->image() : std::nullopt;
        // No image is answered with a null value, so the application can tell it from image bytes.
        result->success(image ? EncodableValue(std::move(*image)) : EncodableValue());
    } else {
        result->notImplemented();
    }
}

void DesktopIntegration::HandleHotkeyCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method == "register") {
        result->success(registerHotkey(call.arguments));
    } else if (call.method == "unregister") {
        // Unregistering succeeds whether or not a hotkey service exists.
        if (platform_.hotkey) platform_.hotkey->release();
        result->success();
    } else {
        result->notImplemented();
    }
}

bool DesktopIntegration::registerHotkey(const EncodableValue& arguments) {
    if (!platform_.hotkey) return false;
    // The old hotkey is released before the new key is checked, so a rejected request leaves none
    // registered.
    platform_.hotkey->release();
    const std::string key = readStringArg(arguments, "key");
    char letter = 0;
    // "space" gives ' ' and "k" gives 'k'; "K", "f1" and an empty key are refused, as only single
    // lowercase Latin letters pass.
    if (key == "space")
        letter = ' ';
    else if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
        letter = key[0];
    else
        return false;
    // The values are matched by position, so their order must stay that of HotkeyModifiers.
    const HotkeyModifiers modifiers{readBoolArg(arguments, "ctrl"), readBoolArg(arguments, "alt"),
                                    readBoolArg(arguments, "shift"), readBoolArg(arguments, "meta")};
    return platform_.hotkey->grab(letter, modifiers);
}

}  // namespace orvel::host::win32
