#include <objbase.h>

#include <gtest/gtest.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32FilePicker.h"
#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {
namespace {

// What the test saw of the dialog before it cancelled it.
struct SeenDialog {
    std::wstring title;
    HWND owner = nullptr;
    std::vector<std::wstring> comboItems;
    int activations = 0;
};

SeenDialog seen;

BOOL CALLBACK collectComboItems(HWND child, LPARAM) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (std::wstring(className) != L"ComboBox") return TRUE;
    const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(child, CB_GETLBTEXTLEN, i, 0);
        if (length <= 0) continue;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        seen.comboItems.push_back(text);
    }
    return TRUE;
}

// Cancels the dialog as a user would, once it is active, by posting the cancel command to it.
LRESULT CALLBACK cancelTheDialog(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE) {
        HWND dialog = reinterpret_cast<HWND>(wparam);
        wchar_t className[16] = {};
        GetClassNameW(dialog, className, 16);
        if (std::wstring(className) == L"#32770" && seen.activations++ == 0) {
            wchar_t title[128] = {};
            GetWindowTextW(dialog, title, 128);
            seen.title = title;
            seen.owner = GetWindow(dialog, GW_OWNER);
            EnumChildWindows(dialog, &collectComboItems, 0);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Types `typed` into the dialog's file name and confirms it, as a user would.
std::wstring typed;
int confirmations = 0;

BOOL CALLBACK typeIntoEdit(HWND child, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (std::wstring(className) != L"Edit") return TRUE;
    SetWindowTextW(child, typed.c_str());
    return FALSE;
}

LRESULT CALLBACK confirmTheDialog(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE) {
        HWND dialog = reinterpret_cast<HWND>(wparam);
        wchar_t className[16] = {};
        GetClassNameW(dialog, className, 16);
        if (std::wstring(className) == L"#32770" && confirmations++ == 0) {
            EnumChildWindows(dialog, &typeIntoEdit, 0);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

class FilePickerTest : public ::testing::Test {
protected:
    FilePickerTest() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~FilePickerTest() override { CoUninitialize(); }
    test::TestWindow owner_;
};

TEST_F(FilePickerTest, DialogOpensOwnedByTheWindowWithItsTitleAndCancelGivesNoPaths) {
    struct Case {
        const char* kind;
        const wchar_t* title;
        bool photoFilter;
    };
    const Case cases[] = {{"photo", L"Фото для отправки", true}, {"file", L"Файлы для отправки", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        seen = {};
        HHOOK hook = SetWindowsHookExW(WH_CBT, &cancelTheDialog, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);
        Win32FilePicker picker(owner_.handle());
        const PathList paths = picker.pick(filePickRequestFor(c.kind));
        UnhookWindowsHookEx(hook);
        EXPECT_TRUE(paths.empty());
        EXPECT_EQ(seen.activations, 1) << "the dialog was shown";
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.owner, owner_.handle());
        bool photoFilterShown = false;
        for (const std::wstring& item : seen.comboItems)
            if (item.find(L"Фото") != std::wstring::npos) photoFilterShown = true;
        EXPECT_EQ(photoFilterShown, c.photoFilter);
    }
}

// Wine takes several names also where multiple selection is off, so this shows the way back of
// the chosen files, not the option.
TEST_F(FilePickerTest, ConfirmedFilesComeBackInOrderAsUtf8) {
    test::TempFolder folder;
    const std::wstring first = folder.file(L"первый.txt");
    const std::wstring second = folder.file(L"second.txt");
    typed = L"\"" + first + L"\" \"" + second + L"\"";
    confirmations = 0;
    HHOOK hook = SetWindowsHookExW(WH_CBT, &confirmTheDialog, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const PathList paths = Win32FilePicker(owner_.handle()).pick(filePickRequestFor("file"));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(paths, (PathList{utf8FromUtf16(first), utf8FromUtf16(second)}));
}

}  // namespace
}  // namespace orvel::host::win32
