/*
 * Switches launch at startup by writing or deleting one registry value, a quoted program path
 * followed by --minimized, the argument startedMinimized looks for. The path is the constructor's
 * or, when that is empty, the running program's, read at the time of writing. isEnabled tests only
 * that a text value of that name exists and does not compare its path.
 */
#include "platform/win32/RunKeyAutostart.h"

namespace orvel::host::win32 {

std::wstring runningProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A full buffer means the path was cut off, so the size doubles from 260 up to 33280
        // before giving up.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

RunKeyAutostart::RunKeyAutostart(std::wstring program, HKEY root, std::wstring key)
    : program_(std::move(program)), root_(root), key_(std::move(key)) {}

std::wstring RunKeyAutostart::valueFor(const std::wstring& program) {
    // A path holding a quote or a control character could not be read back as one argument.
    if (program.empty()) return {};
    for (const wchar_t c : program)
        if (c == L'"' || c < L' ') return {};
    return L"\"" + program + L"\" --minimized";
}

bool RunKeyAutostart::setEnabled(bool enabled) {
    const std::wstring value = enabled ? valueFor(program_.empty() ? runningProgramPath() : program_) : std::wstring();
    // An unusable path fails before the registry is touched, so an earlier value stays.
    if (enabled && value.empty()) return false;
    HKEY key = nullptr;
    if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS status;
    if (enabled) {
        // The size counts the terminating null: a value of 22 characters takes (22 + 1) * 2 = 46
        // bytes.
        const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    } else {
        status = RegDeleteValueW(key, kValueName);
        // Switching off what is already off counts as success.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool RunKeyAutostart::isEnabled() {
    DWORD type = 0;
    const LSTATUS status =
        RegGetValueW(root_, key_.c_str(), kValueName, RRF_RT_REG_SZ | RRF_NOEXPAND, &type, nullptr, nullptr);
    return status == ERROR_SUCCESS && type == REG_SZ;
}

}  // namespace orvel::host::win32
