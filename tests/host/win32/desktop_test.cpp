/*
 * Checks that messages sent to a real window reach the right service of the set built by
 * systemDesktopPlatform. The fixture hands them to handleWindowMessage and sets callbacks on the
 * hotkey, the tray and the drop target. The tests then read what those callbacks recorded or did
 * to the window.
 */
#include <gtest/gtest.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32Desktop.h"

namespace orvel::host::win32 {
namespace {

// The services of a real hidden window, with its messages routed as the host routes them.
class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() {
        window_.onMessage = [this](UINT message, WPARAM wparam, LPARAM lparam) {
            return platform_.handleWindowMessage(window_.handle(), message, wparam, lparam);
        };
        // Stores the visibility at the moment of the call, so the test sees the order of showing
        // and telling, not just that both happened.
        platform_.hotkey->onPressed = [this] { pressedWhileVisible_.push_back(IsWindowVisible(window_.handle())); };
        platform_.tray->onOpen = [this] { showAndFocusWindow(window_.handle()); };
        platform_.drops->onDrop = [this](const PathList& paths) { dropped_ = paths; };
    }

    test::TestWindow window_;
    // Needs the window's handle, so it must stay declared after window_.
    Win32DesktopPlatform platform_ = systemDesktopPlatform(window_.handle());
    std::vector<bool> pressedWhileVisible_;
    PathList dropped_;
};

TEST_F(DesktopTest, HotkeyShowsTheHiddenWindowBeforeTellingTheApplication) {
    ASSERT_FALSE(IsWindowVisible(window_.handle()));
    SendMessageW(window_.handle(), WM_HOTKEY, Win32Hotkey::kHotkeyId, 0);
    EXPECT_EQ(pressedWhileVisible_, std::vector<bool>{true});
}

TEST_F(DesktopTest, MinimizedWindowIsRestoredByATrayClick) {
    ShowWindow(window_.handle(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window_.handle()));
    SendMessageW(window_.handle(), Win32Tray::kCallbackMessage, 0, MAKELPARAM(WM_LBUTTONUP, 0));
    EXPECT_FALSE(IsIconic(window_.handle()));
    EXPECT_TRUE(IsWindowVisible(window_.handle()));
}

TEST_F(DesktopTest, DropsAndOtherMessagesFindTheirWay) {
    SendMessageW(window_.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(test::makeDropBlock({L"C:\\a.txt"})), 0);
    EXPECT_EQ(dropped_, PathList{"C:\\a.txt"});
    // A hotkey message with a different id is left unhandled and does not count as a press.
    EXPECT_FALSE(platform_.handleWindowMessage(window_.handle(), WM_HOTKEY, 1, 0));
    EXPECT_FALSE(platform_.handleWindowMessage(window_.handle(), WM_SIZE, 0, 0));
    EXPECT_TRUE(pressedWhileVisible_.empty());
}

}  // namespace
}  // namespace orvel::host::win32
