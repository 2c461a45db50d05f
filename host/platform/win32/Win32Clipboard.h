#pragma once

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/Interfaces.h"

namespace orvel::host::win32 {

// The paths of a file-drop list in order, at most kMaxPaths; paths that cannot be read are skipped.
PathList dropPaths(HDROP drop);

// The clipboard's file-drop list and device-independent bitmap, opened for `owner`.
class Win32Clipboard : public ClipboardReader {
public:
    explicit Win32Clipboard(HWND owner);

    PathList files() override;
    std::optional<std::vector<std::uint8_t>> image() override;

private:
    HWND owner_;
};

}  // namespace orvel::host::win32
