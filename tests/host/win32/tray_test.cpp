/*
 * Checks the tray icon's reactions to mouse, balloon and menu events, the record built for a
 * balloon, and the text conversions beneath it. The fixture routes the test window's messages into
 * the tray and writes each callback into one list, so the tests compare order as well as content.
 * The balloon tests only build the record and need no icon.
 */
#include <gtest/gtest.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32Tray.h"

namespace orvel::host::win32 {
namespace {

class TrayTest : public ::testing::Test {
protected:
    TrayTest() {
        window_.onMessage = [this](UINT message, WPARAM wparam, LPARAM lparam) {
            return tray_.handleMessage(message, wparam, lparam);
        };
        tray_.onOpen = [this] { events_.push_back("open"); };
        tray_.onQuit = [this] { events_.push_back("quit"); };
        tray_.onClick = [this](const std::string& tag) { events_.push_back("click " + tag); };
    }

    // The event travels in the low word of lParam. SendMessageW returns after the handler has run,
    // so the list is complete at once.
    void iconEvent(UINT event) { SendMessageW(window_.handle(), Win32Tray::kCallbackMessage, 0, MAKELPARAM(event, 0)); }

    test::TestWindow window_;
    Win32Tray tray_{window_.handle(), LoadIconW(nullptr, IDI_APPLICATION)};
    std::vector<std::string> events_;
};

TEST_F(TrayTest, ClicksOpenAndBalloonClickReportsTheLatestTag) {
    tray_.show("Первое", "", "A");
    // Replaces tag A, so the balloon click below must report B alone.
    tray_.show("Второе", "текст", "B");
    iconEvent(WM_LBUTTONUP);
    iconEvent(WM_LBUTTONDBLCLK);
    iconEvent(WM_MOUSEMOVE);
    iconEvent(NIN_BALLOONUSERCLICK);
    EXPECT_EQ(events_, (std::vector<std::string>{"open", "open", "open", "click B"}));
}

TEST_F(TrayTest, MenuCommandsOpenAndQuit) {
    tray_.runCommand(Win32Tray::kOpenCommand);
    // Zero is no command and must add no event.
    tray_.runCommand(0);
    tray_.runCommand(Win32Tray::kQuitCommand);
    EXPECT_EQ(events_, (std::vector<std::string>{"open", "quit"}));
}

// The lParam looks like a click, but the message number decides.
TEST_F(TrayTest, OtherMessagesAreLeftToTheWindow) { EXPECT_FALSE(tray_.handleMessage(WM_APP, 0, WM_LBUTTONUP)); }

TEST(TrayBalloon, TitleAndBodyAreCutAndAnEmptyBodyIsOneBlank) {
    const std::string longTitle(100, 't');
    const std::string longBody(300, 'b');
    // The title field holds 64 characters and the body 256, each with its terminating zero, so 100
    // letters are cut to 63 and 300 to 255.
    const NOTIFYICONDATAW cut = Win32Tray::balloonRecord(nullptr, nullptr, longTitle, longBody);
    EXPECT_EQ(std::wstring(cut.szInfoTitle), std::wstring(63, L't'));
    EXPECT_EQ(std::wstring(cut.szInfo), std::wstring(255, L'b'));
    EXPECT_EQ(cut.uFlags, static_cast<UINT>(NIF_INFO));

    // The system takes an empty body as a request to remove the balloon, so a single blank stands
    // in for it.
    const NOTIFYICONDATAW empty = Win32Tray::balloonRecord(nullptr, nullptr, "Привет", "");
    EXPECT_EQ(std::wstring(empty.szInfoTitle), L"Привет");
    EXPECT_EQ(std::wstring(empty.szInfo), L" ");

    // 62 letters then an emoji: its surrogate pair does not fit and is left out whole.
    const NOTIFYICONDATAW pair = Win32Tray::balloonRecord(nullptr, nullptr, std::string(62, 'x') + "😀", "x");
    EXPECT_EQ(std::wstring(pair.szInfoTitle), std::wstring(62, L'x'));
}

TEST(Win32Text, ConversionsRefuseInvalidText) {
    EXPECT_EQ(utf8FromUtf16(L"Орвел"), "Орвел");
    EXPECT_EQ(utf16FromUtf8("Орвел"), L"Орвел");
    // A high surrogate without its partner is not valid UTF-16, and the result is empty rather
    // than a replacement character.
    EXPECT_EQ(utf8FromUtf16(std::wstring(1, static_cast<wchar_t>(0xD800))), "");
    EXPECT_EQ(utf16FromUtf8("\xff\xfe"), L"");
}

TEST(Win32Text, LongTextIsReadUpToItsLimit) {
    EXPECT_EQ(utf8FromUtf16(std::wstring(kMaxConvertedText + 1, L'a')), std::string(kMaxConvertedText, 'a'));
    // The pair across the limit is left out whole rather than read as half a character.
    const std::wstring pairAtLimit = std::wstring(kMaxConvertedText - 1, L'a') + L"😀";
    EXPECT_EQ(utf8FromUtf16(pairAtLimit), std::string(kMaxConvertedText - 1, 'a'));
}

}  // namespace
}  // namespace orvel::host::win32
