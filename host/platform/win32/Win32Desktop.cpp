/*
 * Creates the Windows services bound to the main window and routes that window's messages to the
 * ones that take them. Message handling checks each service it uses, so a partly filled platform
 * works too.
 */
#include "platform/win32/Win32Desktop.h"

#include "platform/win32/PackagedAutostart.h"
#include "platform/win32/RunKeyAutostart.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32ScreenGuard.h"
#include "platform/win32/Win32Shell.h"

namespace orvel::host::win32 {

void showAndFocusWindow(HWND window) {
    // SW_SHOW leaves a minimized window minimized, hence the restore first; SW_SHOW then covers a
    // hidden window.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

MessageResult Win32DesktopPlatform::handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The identifier is checked here as well as in the hotkey's own handler, so that another
    // hotkey's message does not bring up the window.
    if (hotkey && message == WM_HOTKEY && wparam == static_cast<WPARAM>(Win32Hotkey::kHotkeyId)) {
        showAndFocusWindow(window);
        return hotkey->handleMessage(message, wparam, lparam);
    }
    if (tray) {
        // The test asks whether there is a result, not whether it is nonzero: a 0 from the tray
        // still counts as taken and stops the routing.
        if (MessageResult result = tray->handleMessage(message, wparam, lparam)) return result;
    }
    if (drops) return drops->handleMessage(message, wparam, lparam);
    return std::nullopt;
}

Win32DesktopPlatform systemDesktopPlatform(HWND window) {
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (icon == nullptr) icon = LoadIconW(nullptr, IDI_APPLICATION);
    Win32DesktopPlatform platform;
    platform.clipboard = std::make_unique<Win32Clipboard>(window);
    platform.shell = std::make_unique<Win32Shell>(window);
    platform.tray = std::make_unique<Win32Tray>(window, icon);
    platform.hotkey = std::make_unique<Win32Hotkey>(window);
    platform.drops = std::make_unique<Win32DropTarget>(window);
    platform.screenGuard = std::make_unique<Win32ScreenGuard>(window);
    platform.autostart = std::make_unique<Win32Autostart>(std::make_unique<RunKeyAutostart>());
    platform.picker = std::make_unique<Win32FilePicker>(window);
    return platform;
}

}  // namespace orvel::host::win32
