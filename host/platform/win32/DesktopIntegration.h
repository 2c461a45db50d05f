#pragma once

#include <windows.h>

#include <memory>

#include "platform/win32/MethodChannel.h"
#include "platform/win32/Win32Desktop.h"

namespace orvel::host::win32 {

// The host's side of "orvel/desktop" and "orvel/hotkey" on Windows: notifications as tray
// balloons, launch at startup, the file-open dialog, the clipboard, opening and revealing files and
// links, bringing the window to the front, drops and the global hotkey. Every call is answered
// once; failures of the system answer false, an empty list or null; unknown methods answer not
// implemented.
class DesktopIntegration {
public:
    static constexpr const char* kChannel = "orvel/desktop";
    static constexpr const char* kHotkeyChannel = "orvel/hotkey";

    DesktopIntegration(HWND window, BinaryMessenger* messenger, Win32DesktopPlatform platform);
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration&) = delete;
    DesktopIntegration& operator=(const DesktopIntegration&) = delete;

    // The hotkey, the tray icon's callbacks and drops; none for other messages.
    MessageResult HandleDesktopWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void ShowAndFocusWindow();

private:
    void HandleDesktopCall(const MethodCall& call, std::unique_ptr<MethodResult> result);
    void HandleHotkeyCall(const MethodCall& call, std::unique_ptr<MethodResult> result);
    bool registerHotkey(const EncodableValue& arguments);

    HWND window_;
    Win32DesktopPlatform platform_;
    // Declared last so their handlers go before the services they call.
    std::unique_ptr<MethodChannel> channel_;
    std::unique_ptr<MethodChannel> hotkeyChannel_;
};

}  // namespace orvel::host::win32
