#pragma once

#include <windows.h>

#include <memory>

#include "platform/Autostart.h"
#include "platform/win32/Interfaces.h"
#include "platform/win32/Win32DropTarget.h"
#include "platform/win32/Win32FilePicker.h"
#include "platform/win32/Win32Hotkey.h"
#include "platform/win32/Win32Tray.h"

namespace orvel::host::win32 {

// The icon group of the program's resources, for the window class, the tray icon and balloons.
inline constexpr int kProgramIconId = 101;

// Restores the window when it is minimized, shows it and brings it to the foreground.
void showAndFocusWindow(HWND window);

// The Windows services of the main window, as the desktop integration uses them.
struct Win32DesktopPlatform {
    std::unique_ptr<ClipboardReader> clipboard;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Win32Tray> tray;
    std::unique_ptr<Win32Hotkey> hotkey;
    std::unique_ptr<Win32DropTarget> drops;
    std::unique_ptr<CaptureGuard> screenGuard;
    std::unique_ptr<Autostart> autostart;
    std::unique_ptr<Win32FilePicker> picker;

    // Gives the window's message to the hotkey, the tray icon and the drop target in turn: the
    // result of the one that took it, or none. The hotkey shows the window before onPressed runs.
    MessageResult handleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
};

// The services for `window`, with the program's icon or the system's default one.
Win32DesktopPlatform systemDesktopPlatform(HWND window);

}  // namespace orvel::host::win32
