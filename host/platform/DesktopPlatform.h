#pragma once

#include <QString>
#include <memory>

#include "platform/Autostart.h"
#include "platform/ClipboardReader.h"
#include "platform/DropTarget.h"
#include "platform/FilePicker.h"
#include "platform/GlobalHotkey.h"
#include "platform/Notifier.h"
#include "platform/Shell.h"
#include "platform/Tray.h"

class QWindow;

namespace orvel::host {

// The operating-system services the desktop integration uses; a missing one answers as a system
// that refuses.
struct DesktopPlatform {
    std::unique_ptr<ClipboardReader> clipboard;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<Autostart> autostart;
    std::unique_ptr<FilePicker> picker;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<GlobalHotkey> hotkey;
    std::unique_ptr<DropTarget> drops;
    // The tray and the hotkey come later, through DesktopIntegration::addTrayAndHotkey; hotkey calls
    // wait for them.
    bool trayAndHotkeyLater = false;
    // The folder of the copies the application hands to other programs: the only files "open" opens.
    QString shareFolder;
};

// The services of the system the program runs on; `window` parents the system's dialogs. The tray
// and the hotkey are left for systemTrayAndHotkey: each costs a first frame a few milliseconds.
DesktopPlatform systemDesktopPlatform(QWindow* window);

struct TrayAndHotkey {
    std::unique_ptr<Tray> tray;
    std::unique_ptr<GlobalHotkey> hotkey;  // none under Wayland or without a display
};
// The system's tray icon (with the program's window icon, or its own drawing while none is set) and
// global hotkey.
TrayAndHotkey systemTrayAndHotkey();

}  // namespace orvel::host
