/*
 * Registers a system-wide hotkey for the window and turns its message into onPressed. Grabbing,
 * releasing and destroying must happen on the window's thread, since Windows ties the registration
 * to it.
 */
#include "platform/win32/Win32Hotkey.h"

namespace orvel::host::win32 {

Win32Hotkey::Win32Hotkey(HWND window) : window_(window) {}

Win32Hotkey::~Win32Hotkey() { release(); }

bool Win32Hotkey::grab(char key, HotkeyModifiers modifiers) {
    release();
    UINT virtualKey = 0;
    if (key == ' ')
        virtualKey = VK_SPACE;
    else if (key >= 'a' && key <= 'z')
        virtualKey = static_cast<UINT>(key - 'a' + 'A');
    else
        return false;
    // MOD_NOREPEAT makes a held key send one message instead of a stream.
    UINT flags = MOD_NOREPEAT;
    if (modifiers.ctrl) flags |= MOD_CONTROL;
    if (modifiers.alt) flags |= MOD_ALT;
    if (modifiers.shift) flags |= MOD_SHIFT;
    if (modifiers.meta) flags |= MOD_WIN;
    if (virtualKey == VK_SPACE && flags == MOD_NOREPEAT) return false;
    return RegisterHotKey(window_, kHotkeyId, flags, virtualKey) != FALSE;
}

void Win32Hotkey::release() { UnregisterHotKey(window_, kHotkeyId); }

MessageResult Win32Hotkey::handleMessage(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_HOTKEY || wparam != static_cast<WPARAM>(kHotkeyId)) return std::nullopt;
    if (onPressed) onPressed();
    return 0;
}

}  // namespace orvel::host::win32
