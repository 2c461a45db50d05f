#pragma once

#include <windows.h>

#include <string>

#include "platform/Autostart.h"

namespace orvel::host::win32 {

// Launch at startup through the value "Orvel" of the current user's Run key: the quoted program
// path followed by " --minimized".
class RunKeyAutostart : public Autostart {
public:
    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kValueName = L"Orvel";

    // `program` empty: the running program. `root` and `key` name where the value lives.
    explicit RunKeyAutostart(std::wstring program = {}, HKEY root = HKEY_CURRENT_USER, std::wstring key = kRunKey);

    bool setEnabled(bool enabled) override;
    // True when a text value "Orvel" exists, whatever it holds.
    bool isEnabled() override;

    // The value's text for `program`; empty for a path that cannot be quoted.
    static std::wstring valueFor(const std::wstring& program);

private:
    std::wstring program_;
    HKEY root_;
    std::wstring key_;
};

// The full path of the running program; empty when it does not fit.
std::wstring runningProgramPath();

}  // namespace orvel::host::win32
