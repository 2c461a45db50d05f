/*
 * Hands links, files and folders to the Windows shell. UTF-8 input first becomes UTF-16, and text
 * that cannot be converted comes back empty, which ends the call with false before the shell is
 * asked. openUrl goes through the replaceable launcher, while the other two calls use the shell
 * directly.
 */
#include "platform/win32/Win32Shell.h"

#include <shellapi.h>
#include <shlobj.h>

#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {

namespace {

bool exists(const std::wstring& path) {
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// rfind with position 0 tests only the start of the text; the comparison is case-sensitive.
bool startsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool isLinkTarget(const std::wstring& target) {
    return startsWith(target, L"https://") || startsWith(target, L"http://") || startsWith(target, L"mailto:") ||
           startsWith(target, L"tel:");
}

Win32Shell::Win32Shell(HWND owner, Launcher launch) : owner_(owner), launch_(std::move(launch)) {
    // The default launcher captures this object, so the object must stay at its address while
    // launch_ can run.
    if (!launch_)
        launch_ = [this](const std::wstring& target) {
            const HINSTANCE result = ShellExecuteW(owner_, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            // ShellExecuteW reports success as a value above 32; smaller values are error codes,
            // not handles.
            return reinterpret_cast<INT_PTR>(result) > 32;
        };
}

bool Win32Shell::openUrl(const std::string& target) {
    const std::wstring wide = utf16FromUtf8(target);
    if (wide.empty()) return false;
    if (!isLinkTarget(wide) && !exists(wide)) return false;
    return launch_(wide);
}

bool Win32Shell::openWith(const std::string& path) {
    const std::wstring wide = utf16FromUtf8(path);
    if (!exists(wide)) return false;
    OPENASINFO info{};
    info.pcszFile = wide.c_str();
    info.oaifInFlags = OAIF_ALLOW_REGISTRATION | OAIF_EXEC;
    return SUCCEEDED(SHOpenWithDialog(owner_, &info));
}

bool Win32Shell::reveal(const std::string& path) {
    const std::wstring wide = utf16FromUtf8(path);
    if (wide.empty()) return false;
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(wide.c_str());
    if (item == nullptr) return false;
    // With no child items given, the shell opens the parent folder and selects the item itself.
    // COM must be initialized on this thread.
    const HRESULT result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    return SUCCEEDED(result);
}

}  // namespace orvel::host::win32
