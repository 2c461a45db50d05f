#pragma once

#include <windows.h>

#include "platform/GlobalHotkey.h"
#include "platform/win32/Interfaces.h"

namespace orvel::host::win32 {

// The global hotkey as one registration on the main window, identifier kHotkeyId; a new grab
// replaces the old one, and a refused grab leaves none.
class Win32Hotkey : public GlobalHotkey {
public:
    static constexpr int kHotkeyId = 20310;

    explicit Win32Hotkey(HWND window);
    ~Win32Hotkey() override;

    // Refuses the bare space bar: taken system-wide, it would stop every program's typing.
    bool grab(char key, HotkeyModifiers modifiers) override;
    void release() override;

    // Takes the window's hotkey message for kHotkeyId and runs onPressed.
    MessageResult handleMessage(UINT message, WPARAM wparam, LPARAM lparam);

private:
    HWND window_;
};

}  // namespace orvel::host::win32
