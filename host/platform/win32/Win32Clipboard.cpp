/*
 * Reads file paths and a bitmap from the clipboard. Each read checks that the format is there,
 * opens the clipboard for the length of the call and copies the data out, so the results stay
 * valid after it closes.
 */
#include "platform/win32/Win32Clipboard.h"

#include "platform/win32/DibToBmp.h"
#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {

namespace {

// Holds the clipboard open for the lifetime of the object.
class OpenClipboardScope {
public:
    // Opening fails while another window holds the clipboard, so callers must check isOpen(); the
    // destructor closes only what was opened.
    explicit OpenClipboardScope(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope() {
        if (open_) CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool isOpen() const { return open_; }

private:
    bool open_;
};

}  // namespace

PathList dropPaths(HDROP drop) {
    PathList paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    // The limit counts accepted paths, not entries looked at, so skipped entries do not use it up.
    for (UINT i = 0; i < count && paths.size() < kMaxPaths; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        // The reported length leaves out the terminator: the buffer has one more character for it,
        // and resize drops it again.
        std::wstring path(length + 1, L'\0');
        if (DragQueryFileW(drop, i, path.data(), length + 1) != length) continue;
        path.resize(length);
        std::string utf8 = utf8FromUtf16(path);
        if (!utf8.empty()) paths.push_back(std::move(utf8));
    }
    return paths;
}

Win32Clipboard::Win32Clipboard(HWND owner) : owner_(owner) {}

PathList Win32Clipboard::files() {
    if (!IsClipboardFormatAvailable(CF_HDROP)) return {};
    OpenClipboardScope clipboard(owner_);
    if (!clipboard.isOpen()) return {};
    // The handle still belongs to the clipboard, so it is not freed here and is used only while
    // the clipboard is open.
    HANDLE data = GetClipboardData(CF_HDROP);
    return data != nullptr ? dropPaths(static_cast<HDROP>(data)) : PathList();
}

std::optional<std::vector<std::uint8_t>> Win32Clipboard::image() {
    if (!IsClipboardFormatAvailable(CF_DIB)) return std::nullopt;
    OpenClipboardScope clipboard(owner_);
    if (!clipboard.isOpen()) return std::nullopt;
    HANDLE data = GetClipboardData(CF_DIB);
    if (data == nullptr) return std::nullopt;
    const SIZE_T size = GlobalSize(data);
    const void* block = GlobalLock(data);
    if (block == nullptr) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> file = bmpFileFromDib(static_cast<const std::uint8_t*>(block), size);
    GlobalUnlock(data);
    return file;
}

}  // namespace orvel::host::win32
