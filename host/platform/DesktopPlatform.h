#pragma once

#include <memory>

#include "platform/ClipboardReader.h"
#include "platform/Shell.h"

class QWindow;

namespace orvel::host {

// The operating-system services the desktop integration uses.
struct DesktopPlatform {
    std::unique_ptr<ClipboardReader> clipboard;
    std::unique_ptr<Shell> shell;
};

// The services of the system the program runs on; `window` parents the system's dialogs.
DesktopPlatform systemDesktopPlatform(QWindow* window);

}  // namespace orvel::host
