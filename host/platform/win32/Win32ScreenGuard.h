#pragma once

#include <windows.h>

#include <functional>

#include "platform/win32/Interfaces.h"

namespace orvel::host::win32 {

#ifndef WDA_EXCLUDEFROMCAPTURE
inline constexpr DWORD WDA_EXCLUDEFROMCAPTURE = 0x00000011;
#endif

// Keeps the main window's root out of captures through its display affinity: excluded from
// captures where the system can, else shown black in them. The system tells no program about an
// ongoing capture, so nothing is ever reported as captured.
class Win32ScreenGuard : public CaptureGuard {
public:
    using AffinitySetter = std::function<bool(HWND window, DWORD affinity)>;

    // `setAffinity` empty: the system's SetWindowDisplayAffinity.
    explicit Win32ScreenGuard(HWND window, AffinitySetter setAffinity = {});

    bool enable() override;
    bool disable() override;
    bool isCaptured() override { return false; }

private:
    HWND root() const;

    HWND window_;
    AffinitySetter setAffinity_;
};

}  // namespace orvel::host::win32
