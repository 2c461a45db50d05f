#pragma once

#include <windows.h>

#include <shellapi.h>

#include "platform/Tray.h"
#include "platform/win32/Interfaces.h"

namespace orvel::host::win32 {

// The program's notification-area icon (number 1 of the main window) with its menu "Открыть Orvel"
// and "Выйти", and its balloons as the desktop's notifications. Only the latest balloon's tag is
// kept, so a click on an older one reports the latest.
class Win32Tray : public Tray, public Notifier {
public:
    static constexpr UINT kIconId = 1;
    static constexpr UINT kCallbackMessage = WM_APP + 0x4F;
    static constexpr UINT kOpenCommand = 1;
    static constexpr UINT kQuitCommand = 2;
    static constexpr std::size_t kTitleUnits = 63;
    static constexpr std::size_t kBodyUnits = 255;

    Win32Tray(HWND window, HICON icon);
    ~Win32Tray() override;

    bool isVisible() const override { return added_; }
    // Adds the icon first when the last attempt failed.
    bool show(const std::string& title, const std::string& body, const std::string& tag) override;

    // Takes the icon's callback message: clicks open, the right button shows the menu, a click on
    // a balloon opens and reports its tag.
    MessageResult handleMessage(UINT message, WPARAM wparam, LPARAM lparam);
    // Runs a command of the menu.
    void runCommand(UINT command);

    // The record that shows a balloon: the title cut to kTitleUnits, the body to kBodyUnits and a
    // single blank for an empty body.
    static NOTIFYICONDATAW balloonRecord(HWND window, HICON icon, const std::string& title, const std::string& body);

private:
    bool add();
    void showMenu();

    HWND window_;
    HICON icon_;
    bool added_ = false;
    std::string lastTag_;
};

}  // namespace orvel::host::win32
