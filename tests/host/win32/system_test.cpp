/*
 * Checks how the light-theme registry value becomes a wish for a dark title bar, with no answer
 * when the value cannot be used. The values are written under a test key of the current user, so
 * the real theme setting is not touched.
 */
#include <gtest/gtest.h>

#include "platform/win32/Win32System.h"

namespace orvel::host::win32 {
namespace {

TEST(WindowTheme, DarkTitleBarExactlyWhenAppsUseLightThemeIsZero) {
    const wchar_t* key = L"Software\\Orvel Tests\\Personalize";
    struct Case {
        const char* name;
        std::optional<DWORD> value;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"light", 1, false},
        {"dark", 0, true},
        {"other value", 2, false},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row wrote; otherwise the missing row would still find the 2
        // from the row before.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvel Tests");
        if (c.value) {
            const DWORD value = *c.value;
            // RegSetKeyValueW creates the subkey if it is not there, so the deleted tree needs no
            // separate step.
            ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &value, sizeof value),
                      ERROR_SUCCESS);
        }
        EXPECT_EQ(darkTitleBarWanted(HKEY_CURRENT_USER, key), c.dark);
    }
    // A text value is not the DWORD asked for.
    const wchar_t text[] = L"0";
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_SZ, text, sizeof text);
    EXPECT_EQ(darkTitleBarWanted(HKEY_CURRENT_USER, key), std::nullopt);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvel Tests");
}

}  // namespace
}  // namespace orvel::host::win32
