/*
 * Accepts shell file drops on the window while the object lives and passes their paths on.
 */
#include "platform/win32/Win32DropTarget.h"

#include <shellapi.h>

#include "platform/win32/Win32Clipboard.h"

namespace orvel::host::win32 {

Win32DropTarget::Win32DropTarget(HWND window) : window_(window) { DragAcceptFiles(window_, TRUE); }

Win32DropTarget::~Win32DropTarget() {
    // The window may be destroyed before this object.
    if (IsWindow(window_)) DragAcceptFiles(window_, FALSE);
}

MessageResult Win32DropTarget::handleMessage(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_DROPFILES) return std::nullopt;
    HDROP drop = reinterpret_cast<HDROP>(wparam);
    // The paths are copied out first because DragFinish frees the drop.
    const PathList paths = dropPaths(drop);
    DragFinish(drop);
    if (onDrop) onDrop(paths);
    return 0;
}

}  // namespace orvel::host::win32
