/*
 * Checks how autostart is written to, read from and removed from a Run key, using a key of the
 * tests' own so that the user's real one is untouched. Each test goes through RunKeyAutostart and
 * then reads the registry directly, so the stored text is checked apart from the class that wrote
 * it. The last test needs no registry and checks only the command text.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include "platform/win32/RunKeyAutostart.h"

namespace orvel::host::win32 {
namespace {

// A Run key of the test's own under the current user, removed afterwards.
class RunKeyTest : public ::testing::Test {
protected:
    // Deletes the root with its Run subkey, so the next test starts with nothing stored.
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot); }

    RunKeyAutostart autostart(const std::wstring& program) { return RunKeyAutostart(program, HKEY_CURRENT_USER, key_); }

    std::optional<std::wstring> storedValue() {
        wchar_t data[1024];
        DWORD bytes = sizeof data;
        DWORD type = 0;
        // Any type is accepted here so that a value of the wrong type fails the check below
        // instead of looking absent.
        if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), L"Orvel", RRF_RT_ANY, &type, data, &bytes) != ERROR_SUCCESS)
            return std::nullopt;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // The byte count includes the final zero: "ab" takes 6 bytes, and 6 / 2 - 1 gives 2
        // characters.
        return std::wstring(data, bytes / sizeof(wchar_t) - 1);
    }

    static constexpr const wchar_t* kTestRoot = L"Software\\Orvel Tests";
    const std::wstring key_ = std::wstring(kTestRoot) + L"\\Run";
};

TEST_F(RunKeyTest, StoredCommandStartsTheProgramWithTheSingleArgumentMinimized) {
    // The space makes the quotes necessary, and the percent sign must come back unchanged.
    const std::wstring program = L"C:\\Program Files\\Orvel 100%\\orvel.exe";
    RunKeyAutostart run = autostart(program);
    EXPECT_FALSE(run.isEnabled());
    ASSERT_TRUE(run.setEnabled(true));
    EXPECT_TRUE(run.isEnabled());

    const std::optional<std::wstring> value = storedValue();
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, L"\"C:\\Program Files\\Orvel 100%\\orvel.exe\" --minimized");
    int count = 0;
    // Splits the command by the Windows rules, which shows that the quoted path stays one
    // argument.
    LPWSTR* arguments = CommandLineToArgvW(value->c_str(), &count);
    ASSERT_NE(arguments, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(arguments[0], program.c_str());
    EXPECT_STREQ(arguments[1], L"--minimized");
    LocalFree(arguments);

    // Enabling again rewrites the same value.
    ASSERT_TRUE(run.setEnabled(true));
    EXPECT_EQ(storedValue(), value);

    ASSERT_TRUE(run.setEnabled(false));
    EXPECT_FALSE(run.isEnabled());
    EXPECT_FALSE(storedValue());
    EXPECT_TRUE(run.setEnabled(false)) << "removing what is not there succeeds";
}

TEST_F(RunKeyTest, AnyTextValueNamedOrvelCountsAsEnabled) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t text[] = L"notepad.exe";
    // sizeof counts the final zero too, as REG_SZ data requires: 12 characters, 24 bytes.
    RegSetValueExW(key, L"Orvel", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(key);
    EXPECT_TRUE(autostart(L"C:\\Orvel\\orvel.exe").isEnabled());
}

TEST_F(RunKeyTest, PathThatCannotBeQuotedIsNotStored) {
    // A lone quote, a quote inside the path and a line break: each must be refused with nothing
    // written.
    for (const wchar_t* program : {L"\"", L"C:\\a\"b\\orvel.exe", L"C:\\a\nb\\orvel.exe"}) {
        EXPECT_FALSE(autostart(program).setEnabled(true)) << program;
        EXPECT_FALSE(storedValue());
    }
}

TEST(RunKeyValue, RunningProgramIsAlwaysQuoted) {
    const std::wstring path = runningProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(RunKeyAutostart::valueFor(path), L"\"" + path + L"\" --minimized");
}

}  // namespace
}  // namespace orvel::host::win32
