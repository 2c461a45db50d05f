#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace orvel::host::win32 {

// The installed memory in bytes, for the choice of the on-device model; 0 when it cannot be read.
std::uint64_t installedMemoryBytes();

inline constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Whether the user's theme asks for dark title bars ("AppsUseLightTheme" is 0); none when the
// value cannot be read.
std::optional<bool> darkTitleBarWanted(HKEY root = HKEY_CURRENT_USER, const wchar_t* key = kPersonalizeKey);

// Gives `window` the title bar of the user's theme; a theme that cannot be read changes nothing.
void updateWindowTheme(HWND window);

}  // namespace orvel::host::win32
