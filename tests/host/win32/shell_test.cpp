/*
 * Checks which targets the shell wrapper passes on to be opened and which it turns down. A
 * launcher supplied by the test records the target instead of opening it, so nothing appears on
 * the desktop.
 */
#include <gtest/gtest.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {
namespace {

TEST(Shell, OpenHandsLinksAndExistingFilesToTheShellOnly) {
    test::TempFolder folder;
    const std::string file = utf8FromUtf16(folder.file(L"заметка.txt"));
    const std::string ftpNamed = utf8FromUtf16(folder.file(L"ftp"));
    struct Case {
        std::string target;
        bool launched;
    };
    // Schemes are matched as written, so HTTPS in capitals is refused although https passes.
    // Folders count as existing paths, and an empty target is refused.
    const Case cases[] = {
        {"https://orvel.example/a?b=1", true},
        {"http://orvel.example", true},
        {"mailto:team@orvel.example", true},
        {"tel:+79990000000", true},
        {file, true},
        {utf8FromUtf16(folder.path()), true},
        {ftpNamed, true},
        {"ftp://orvel.example/file", false},
        {"javascript:alert(1)", false},
        {utf8FromUtf16(folder.path()) + "\\нет такого.txt", false},
        {"HTTPS://orvel.example", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<std::wstring> launched;
        Win32Shell shell(nullptr, [&](const std::wstring& target) {
            launched.push_back(target);
            return true;
        });
        EXPECT_EQ(shell.openUrl(c.target), c.launched);
        EXPECT_EQ(launched.size(), c.launched ? 1u : 0u);
        if (!launched.empty()) {
            // The target must arrive unchanged apart from its conversion to UTF-16.
            EXPECT_EQ(launched[0], utf16FromUtf8(c.target));
        }
    }
}

TEST(Shell, RefusedLaunchIsReported) {
    Win32Shell shell(nullptr, [](const std::wstring&) { return false; });
    EXPECT_FALSE(shell.openUrl("https://orvel.example"));
}

TEST(Shell, MissingPathsAreNeitherOpenedWithNorRevealed) {
    test::TempFolder folder;
    // No launcher is injected here, so the test uses only paths that must be turned down.
    Win32Shell shell(nullptr);
    const std::string missing = utf8FromUtf16(folder.path()) + "\\нет.txt";
    EXPECT_FALSE(shell.openWith(missing));
    EXPECT_FALSE(shell.openWith(""));
    EXPECT_FALSE(shell.reveal(""));
}

}  // namespace
}  // namespace orvel::host::win32
