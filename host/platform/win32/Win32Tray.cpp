/*
 * Shows a notification-area icon, its menu and balloons, and turns the shell's callback messages
 * into onOpen, onClick and onQuit. The constructor tries to add the icon, and show tries again if
 * that failed. The window's procedure has to pass its messages to handleMessage, or clicks have no
 * effect.
 */
#include "platform/win32/Win32Tray.h"

#include <cwchar>

#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {

namespace {

NOTIFYICONDATAW iconRecord(HWND window) {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof record;
    // The shell identifies the icon by window and number together, so adding, changing and
    // deleting must all use this same pair.
    record.hWnd = window;
    record.uID = Win32Tray::kIconId;
    return record;
}

template <std::size_t N>
void copyInto(wchar_t (&field)[N], const std::wstring& text) {
    // One unit is kept for the terminator, which the copy below includes.
    const std::wstring cut = cutUtf16(text, N - 1);
    std::wmemcpy(field, cut.c_str(), cut.size() + 1);
}

}  // namespace

Win32Tray::Win32Tray(HWND window, HICON icon) : window_(window), icon_(icon) { add(); }

Win32Tray::~Win32Tray() {
    if (!added_) return;
    NOTIFYICONDATAW record = iconRecord(window_);
    Shell_NotifyIconW(NIM_DELETE, &record);
}

bool Win32Tray::add() {
    NOTIFYICONDATAW record = iconRecord(window_);
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = kCallbackMessage;
    record.hIcon = icon_;
    copyInto(record.szTip, L"Orvel");
    added_ = Shell_NotifyIconW(NIM_ADD, &record) != FALSE;
    return added_;
}

NOTIFYICONDATAW Win32Tray::balloonRecord(HWND window, HICON icon, const std::string& title, const std::string& body) {
    NOTIFYICONDATAW record = iconRecord(window);
    record.uFlags = NIF_INFO;
    copyInto(record.szInfoTitle, cutUtf16(utf16FromUtf8(title), kTitleUnits));
    const std::wstring text = cutUtf16(utf16FromUtf8(body), kBodyUnits);
    // An empty szInfo would remove a balloon instead of showing one. Text that cannot be converted
    // also ends up as the blank.
    copyInto(record.szInfo, text.empty() ? std::wstring(L" ") : text);
    record.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
    record.hBalloonIcon = icon;
    return record;
}

bool Win32Tray::show(const std::string& title, const std::string& body, const std::string& tag) {
    if (!added_) add();
    NOTIFYICONDATAW record = balloonRecord(window_, icon_, title, body);
    lastTag_ = tag;
    return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

MessageResult Win32Tray::handleMessage(UINT message, WPARAM, LPARAM lparam) {
    // No value means the message is not the icon's; a handled one returns 0.
    if (message != kCallbackMessage) return std::nullopt;
    switch (LOWORD(lparam)) {
        case WM_CONTEXTMENU:
        case WM_RBUTTONUP:
            showMenu();
            break;
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            if (onOpen) onOpen();
            break;
        case NIN_BALLOONUSERCLICK:
            // The window opens before onClick gets the tag.
            if (onOpen) onOpen();
            if (onClick) onClick(lastTag_);
            break;
        default:
            break;
    }
    return 0;
}

void Win32Tray::runCommand(UINT command) {
    if (command == kOpenCommand && onOpen) onOpen();
    if (command == kQuitCommand && onQuit) onQuit();
}

void Win32Tray::showMenu() {
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_STRING, kOpenCommand, L"Открыть Orvel");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kQuitCommand, L"Выйти");
    // Without the foreground, the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window_);
    POINT cursor{};
    GetCursorPos(&cursor);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window_, nullptr));
    // The menu is gone before the command runs. A dismissed menu yields 0, which matches no
    // command.
    DestroyMenu(menu);
    runCommand(command);
}

}  // namespace orvel::host::win32
