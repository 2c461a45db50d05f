/*
 * Checks global hotkeys against the real system. Each registration test takes combinations through
 * the fixture's hotkey object, then probes from a second window whether the system still holds
 * them. The probes see the whole desktop session, so a combination that another running program
 * holds would also fail these tests. The last test registers nothing and feeds hotkey messages in
 * by hand.
 */
#include <gtest/gtest.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32Hotkey.h"

namespace orvel::host::win32 {
namespace {

constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT | MOD_NOREPEAT;

// Whether another window could take the combination now, i.e. nobody holds it.
bool isFree(UINT modifiers, UINT key) {
    // RegisterHotKey refuses a combination that is already held, so a successful try means it was
    // free. The try is undone at once, or the probe itself would hold the combination at the next
    // check.
    test::TestWindow other;
    const bool taken = RegisterHotKey(other.handle(), 1, modifiers, key) != FALSE;
    if (taken) UnregisterHotKey(other.handle(), 1);
    return taken;
}

class HotkeyTest : public ::testing::Test {
protected:
    // Declared before hotkey_, so the window exists when its handle is passed on and is destroyed
    // after the hotkey object.
    test::TestWindow window_;
    Win32Hotkey hotkey_{window_.handle()};
};

TEST_F(HotkeyTest, NewRegistrationReplacesTheOld) {
    ASSERT_TRUE(hotkey_.grab('k', {.ctrl = true, .alt = true}));
    EXPECT_FALSE(isFree(kCtrlAlt, 'K'));
    ASSERT_TRUE(hotkey_.grab(' ', {.ctrl = true, .shift = true}));
    EXPECT_TRUE(isFree(kCtrlAlt, 'K'));
    EXPECT_FALSE(isFree(MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_SPACE));
    hotkey_.release();
    EXPECT_TRUE(isFree(MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_SPACE));
}

TEST_F(HotkeyTest, RefusedRegistrationLeavesNone) {
    ASSERT_TRUE(hotkey_.grab('k', {.ctrl = true, .alt = true}));
    struct Case {
        char key;
        HotkeyModifiers modifiers;
    };
    // Only the first row starts with Ctrl+Alt+K held, and its refusal must already drop it. The
    // later rows check that a refused key registers nothing.
    const Case refused[] = {
        {'K', {.ctrl = true, .alt = true}},
        {'1', {.ctrl = true}},
        {'\0', {.ctrl = true}},
        {' ', {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key));
        EXPECT_FALSE(hotkey_.grab(c.key, c.modifiers));
        EXPECT_TRUE(isFree(kCtrlAlt, 'K'));
        EXPECT_TRUE(isFree(MOD_NOREPEAT, VK_SPACE)) << "the bare space bar is never taken";
    }
}

TEST_F(HotkeyTest, CombinationHeldByAnotherWindowIsRefusedAndLeavesNone) {
    test::TestWindow other;
    // This is the same combination as grab('o') with shift and meta, where meta means the Windows
    // key.
    ASSERT_TRUE(RegisterHotKey(other.handle(), 7, MOD_WIN | MOD_SHIFT | MOD_NOREPEAT, 'O'));
    ASSERT_TRUE(hotkey_.grab('k', {.ctrl = true, .alt = true}));
    EXPECT_FALSE(hotkey_.grab('o', {.shift = true, .meta = true}));
    EXPECT_TRUE(isFree(kCtrlAlt, 'K')) << "the old combination is gone after a refused one";
    UnregisterHotKey(other.handle(), 7);
    EXPECT_TRUE(hotkey_.grab('o', {.shift = true, .meta = true}));
}

TEST_F(HotkeyTest, OwnHotkeyMessageRunsPressed) {
    int pressed = 0;
    hotkey_.onPressed = [&] { ++pressed; };
    window_.onMessage = [this](UINT message, WPARAM wparam, LPARAM lparam) {
        return hotkey_.handleMessage(message, wparam, lparam);
    };
    // SendMessageW to a window of this thread runs the window procedure before it returns, so the
    // count can be read right after.
    SendMessageW(window_.handle(), WM_HOTKEY, Win32Hotkey::kHotkeyId, MAKELPARAM(MOD_CONTROL, 'K'));
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(hotkey_.handleMessage(WM_HOTKEY, 1, 0)) << "another registration's message is not ours";
    EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace orvel::host::win32
