/*
 * Limits screen capture of the window through its display affinity, using a replaceable setter.
 */
#include "platform/win32/Win32ScreenGuard.h"

namespace orvel::host::win32 {

Win32ScreenGuard::Win32ScreenGuard(HWND window, AffinitySetter setAffinity)
    : window_(window), setAffinity_(std::move(setAffinity)) {
    if (!setAffinity_)
        setAffinity_ = [](HWND target, DWORD affinity) { return SetWindowDisplayAffinity(target, affinity) != FALSE; };
}

// Display affinity applies to top-level windows, so a child window is traced to its root on each
// call.
HWND Win32ScreenGuard::root() const {
    if (window_ == nullptr || !IsWindow(window_)) return nullptr;
    return GetAncestor(window_, GA_ROOT);
}

bool Win32ScreenGuard::enable() {
    HWND target = root();
    if (target == nullptr) return false;
    // Where full exclusion is refused, WDA_MONITOR still keeps the contents out of captures.
    return setAffinity_(target, WDA_EXCLUDEFROMCAPTURE) || setAffinity_(target, WDA_MONITOR);
}

bool Win32ScreenGuard::disable() {
    HWND target = root();
    return target != nullptr && setAffinity_(target, WDA_NONE);
}

}  // namespace orvel::host::win32
