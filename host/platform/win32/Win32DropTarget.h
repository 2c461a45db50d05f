#pragma once

#include <windows.h>

#include "platform/win32/Interfaces.h"

namespace orvel::host::win32 {

// Lets the main window accept dropped files and hands their paths to onDrop.
class Win32DropTarget : public DropTarget {
public:
    explicit Win32DropTarget(HWND window);
    ~Win32DropTarget() override;

    // Takes WM_DROPFILES and releases the drop.
    MessageResult handleMessage(UINT message, WPARAM wparam, LPARAM lparam);

private:
    HWND window_;
};

}  // namespace orvel::host::win32
