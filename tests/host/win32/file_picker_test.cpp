/*
 * Opens the real file dialog and checks what it shows and what pick() returns. pick() does not
 * return while the dialog is open, so a test cannot act after calling it. Instead DialogWatch
 * hooks window activation on this thread and runs the test's action when the dialog appears. The
 * action reads or fills the controls and posts a button press, which closes the dialog and lets
 * pick() return.
 */
#include <objbase.h>

#include <gtest/gtest.h>

#include <functional>

#include "Win32TestSupport.h"
#include "platform/win32/Win32FilePicker.h"
#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {
namespace {

// Names longer than 31 characters are cut, and a failed call gives an empty text; neither equals a
// class compared here.
std::wstring classOf(HWND window) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return name;
}

// Acts on the first dialog that becomes active on this thread, as a user would.
class DialogWatch {
public:
    // A hook procedure gets no pointer of its own, so the action and the counter are static. Only
    // one watch may exist at a time; a new one replaces the action and restarts the count.
    explicit DialogWatch(std::function<void(HWND dialog)> act) {
        act_ = std::move(act);
        activations_ = 0;
        hook_ = SetWindowsHookExW(WH_CBT, &DialogWatch::procedure, nullptr, GetCurrentThreadId());
    }
    ~DialogWatch() { UnhookWindowsHookEx(hook_); }
    bool watching() const { return hook_ != nullptr; }
    // Static, so it can still be read after the watch is gone.
    static int activations() { return activations_; }

private:
    static LRESULT CALLBACK procedure(int code, WPARAM wparam, LPARAM lparam) {
        HWND window = reinterpret_cast<HWND>(wparam);
        // "#32770" is the system's dialog class. The counter rises only for dialogs and before
        // act_ runs, so an activation caused by the action itself does not start it again.
        if (code == HCBT_ACTIVATE && classOf(window) == L"#32770" && activations_++ == 0) act_(window);
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static inline std::function<void(HWND)> act_;
    static inline int activations_ = 0;
    HHOOK hook_ = nullptr;
};

// The texts of the dialog's drop-down lists: the file types it offers.
std::vector<std::wstring> comboItems(HWND dialog) {
    std::vector<std::wstring> items;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM out) -> BOOL {
            if (classOf(child) != L"ComboBox") return TRUE;
            const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                const LRESULT length = SendMessageW(child, CB_GETLBTEXTLEN, i, 0);
                // Skips empty texts and CB_ERR, which is negative.
                if (length <= 0) continue;
                // CB_GETLBTEXT also writes a terminating null, so the buffer has one character
                // more and is cut back afterwards.
                std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
                SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
                text.resize(static_cast<std::size_t>(length));
                reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&items));
    return items;
}

// Posted, not sent, so the dialog handles the press after the activation hook has returned rather
// than in the middle of it.
void press(HWND dialog, int button) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }

class FilePickerTest : public ::testing::Test {
protected:
    // The shell's dialogs need COM in a single-threaded apartment.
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
        std::wstring title;
        HWND owner = nullptr;
        std::vector<std::wstring> types;
        // Starts non-empty, so an empty list can only have come from pick().
        PathList paths{"not answered"};
        {
            DialogWatch watch([&](HWND dialog) {
                wchar_t text[128] = {};
                GetWindowTextW(dialog, text, 128);
                title = text;
                owner = GetWindow(dialog, GW_OWNER);
                types = comboItems(dialog);
                press(dialog, IDCANCEL);
            });
            ASSERT_TRUE(watch.watching());
            paths = Win32FilePicker(owner_.handle()).pick(filePickRequestFor(c.kind));
        }
        EXPECT_TRUE(paths.empty());
        EXPECT_EQ(DialogWatch::activations(), 1) << "the dialog was shown";
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(owner, owner_.handle());
        bool photoFilterShown = false;
        for (const std::wstring& type : types)
            if (type.find(L"Фото") != std::wstring::npos) photoFilterShown = true;
        EXPECT_EQ(photoFilterShown, c.photoFilter);
    }
}

// Wine takes several names also where multiple selection is off, so this shows the way back of
// the chosen files, not the option.
TEST_F(FilePickerTest, ConfirmedFilesComeBackInOrderAsUtf8) {
    test::TempFolder folder;
    const std::wstring first = folder.file(L"первый.txt");
    const std::wstring second = folder.file(L"second.txt");
    // Several names go into the one field, each in quotes and parted by a space.
    const std::wstring typed = L"\"" + first + L"\" \"" + second + L"\"";
    PathList paths;
    {
        DialogWatch watch([&](HWND dialog) {
            EnumChildWindows(
                dialog,
                [](HWND child, LPARAM text) -> BOOL {
                    if (classOf(child) != L"Edit") return TRUE;
                    SetWindowTextW(child, reinterpret_cast<const wchar_t*>(text));
                    // Stops at the first edit box, so no other field receives the text.
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(typed.c_str()));
            press(dialog, IDOK);
        });
        ASSERT_TRUE(watch.watching());
        paths = Win32FilePicker(owner_.handle()).pick(filePickRequestFor("file"));
    }
    EXPECT_EQ(paths, (PathList{utf8FromUtf16(first), utf8FromUtf16(second)}));
}

}  // namespace
}  // namespace orvel::host::win32
