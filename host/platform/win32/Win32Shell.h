#pragma once

#include <windows.h>

#include <functional>

#include "platform/win32/Interfaces.h"

namespace orvel::host::win32 {

// Whether `target` is handed to the shell as it is (web, mail and phone links); any other target
// must name an existing file or folder.
bool isLinkTarget(const std::wstring& target);

// The Windows shell: the default program (ShellExecuteW), the open-with dialog and the file
// manager with the item selected.
class Win32Shell : public Shell {
public:
    // Opens a target with its default program; true when the shell took it.
    using Launcher = std::function<bool(const std::wstring& target)>;

    // `launch` empty: ShellExecuteW with the verb "open".
    explicit Win32Shell(HWND owner, Launcher launch = {});

    bool openUrl(const std::string& target) override;
    bool openWith(const std::string& path) override;
    bool reveal(const std::string& path) override;

private:
    HWND owner_;
    Launcher launch_;
};

}  // namespace orvel::host::win32
