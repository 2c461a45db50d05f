/*
 * Reads the memory size and the user's light or dark setting, and applies the latter to a window
 * frame. The theme is read afresh on each update, so a caller only has to repeat the call after a
 * change.
 */
#include "platform/win32/Win32System.h"

#include <dwmapi.h>

namespace orvel::host::win32 {

namespace {

// The immersive dark-mode attribute of a window's frame.
constexpr DWORD kDarkModeAttribute = 20;

}  // namespace

std::uint64_t installedMemoryBytes() {
    MEMORYSTATUSEX status{};
    // The system call fails unless the structure's size is set beforehand.
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::optional<bool> darkTitleBarWanted(HKEY root, const wchar_t* key) {
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type filter turns a value that is not a DWORD into an error, and so into no answer.
    if (RegGetValueW(root, key, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value == 0;
}

void updateWindowTheme(HWND window) {
    const std::optional<bool> dark = darkTitleBarWanted();
    if (!dark) return;
    const BOOL enabled = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDarkModeAttribute, &enabled, sizeof enabled);
}

}  // namespace orvel::host::win32
