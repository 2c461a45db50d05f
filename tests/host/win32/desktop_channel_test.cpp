/*
 * Drives the desktop integration from the application's end of a messenger and checks its answers,
 * the Windows state it changes and the calls it makes back. The fixture puts the services on one
 * hidden window, with a recording picker, a recording launcher and a private registry path in
 * place of the real ones. Requests go through call(), which unwraps the success value. Events run
 * the other way: a message sent to the window passes through the integration and ends in a call
 * recorder on the application's side. The clipboard is the session's own, so a test has to set it
 * before reading it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Win32TestSupport.h"
#include "platform/win32/DesktopIntegration.h"
#include "platform/win32/LocalMessenger.h"
#include "platform/win32/PackagedAutostart.h"
#include "platform/win32/RunKeyAutostart.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {
namespace {

// Lies under HKEY_CURRENT_USER. Autostart writes to the Run key below it instead of the user's
// real one, and the fixture deletes the whole tree after each test.
constexpr const wchar_t* kTestRoot = L"Software\\Orvel Channel Tests";

// A dialog that records what it was asked to show and answers `chosen`.
class RecordingPicker : public Win32FilePicker {
public:
    // A null owner is enough, since the overridden pick() opens no dialog.
    RecordingPicker() : Win32FilePicker(nullptr) {}
    PathList pick(const FilePickRequest& request) override {
        requests.push_back(request);
        return chosen;
    }
    std::vector<FilePickRequest> requests;
    PathList chosen;
};

// Builds the argument map of a call. Entries are appended in the order given, and nothing here
// checks for a key given twice.
EncodableValue map(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
    EncodableMap out;
    for (const auto& [key, value] : entries) out.emplace_back(EncodableValue(key), value);
    return out;
}

// Replaces the clipboard's content with one block, or only empties it when `block` is null. Once
// SetClipboardData succeeds the system owns the block, so the caller must not free it. A failed
// ASSERT leaves only this helper, not the test that called it.
void putOnClipboard(HWND owner, UINT format, HGLOBAL block) {
    ASSERT_TRUE(OpenClipboard(owner));
    // Emptying makes the window the clipboard's owner, which SetClipboardData needs, and drops
    // formats left from an earlier call.
    EmptyClipboard();
    if (block != nullptr) SetClipboardData(format, block);
    CloseClipboard();
}

// The desktop integration of a real hidden window, called from the application's end of a local
// messenger as the application calls it.
class DesktopChannelTest : public ::testing::Test {
protected:
    DesktopChannelTest() {
        Win32DesktopPlatform platform;
        platform.clipboard = std::make_unique<Win32Clipboard>(window_.handle());
        // Stands in for the system's launch: it records the target and reports success, so no
        // browser opens during the tests.
        platform.shell = std::make_unique<Win32Shell>(window_.handle(), [this](const std::wstring& target) {
            launched_.push_back(target);
            return true;
        });
        platform.tray = std::make_unique<Win32Tray>(window_.handle(), nullptr);
        platform.hotkey = std::make_unique<Win32Hotkey>(window_.handle());
        platform.drops = std::make_unique<Win32DropTarget>(window_.handle());
        platform.autostart = std::make_unique<Win32Autostart>(std::make_unique<RunKeyAutostart>(
            L"C:\\Program Files\\Orvel\\orvel.exe", HKEY_CURRENT_USER, std::wstring(kTestRoot) + L"\\Run"));
        auto picker = std::make_unique<RecordingPicker>();
        // The raw pointer is taken before ownership moves into the platform. It does not own the
        // picker and must not be used once desktop_ is reset.
        picker_ = picker.get();
        platform.picker = std::move(picker);
        desktop_ = std::make_unique<DesktopIntegration>(window_.handle(), messenger_.hostSide(), std::move(platform));
        // The window outlives the integration, so messages can arrive when desktop_ is already
        // null, even during reset(), which clears the pointer before it deletes the object. An
        // empty optional then stands for a message not handled.
        window_.onMessage = [this](UINT message, WPARAM wparam, LPARAM lparam) {
            return desktop_ ? desktop_->HandleDesktopWindowMessage(window_.handle(), message, wparam, lparam)
                            : std::nullopt;
        };
    }
    ~DesktopChannelTest() override {
        // The integration goes first, while its window and messenger still exist and before the
        // registry tree under its autostart is removed.
        desktop_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestRoot);
    }

    // The success value of `method`; fails the test for any other answer.
    EncodableValue call(const std::string& method, const EncodableValue& arguments = {},
                        const char* channel = DesktopIntegration::kChannel) {
        const test::CallAnswer answer = test::callMethod(*messenger_.appSide(), channel, method, arguments);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A call without an envelope is reported and then yields an empty value.
        EXPECT_TRUE(answer.answered) << method;
        EXPECT_TRUE(answer.envelope && answer.envelope->success) << method;
        return answer.envelope ? answer.envelope->value : EncodableValue();
    }

    // Members are destroyed in reverse order, so the window, the messenger and the launch record
    // must stay declared before desktop_, which refers to them.
    test::TestWindow window_;
    LocalMessenger messenger_;
    std::vector<std::wstring> launched_;
    RecordingPicker* picker_ = nullptr;
    std::unique_ptr<DesktopIntegration> desktop_;
};

TEST_F(DesktopChannelTest, NotifyFocusAndAutostartAnswerAsTheSystemDid) {
    EXPECT_EQ(call("notify", map({{"title", "Привет"}, {"body", ""}, {"tag", "A"}})), EncodableValue(true));
    EXPECT_EQ(call("notify", EncodableValue()), EncodableValue(true)) << "arguments that are no map";

    // The window has to start hidden, or the check after "focus" would prove nothing.
    ASSERT_FALSE(IsWindowVisible(window_.handle()));
    EXPECT_EQ(call("focus"), EncodableValue(true));
    EXPECT_TRUE(IsWindowVisible(window_.handle()));

    ASSERT_FALSE(isPackagedApp()) << "the tests run unpackaged";
    // setAutostart answers true both for switching on and for switching off, so its answer does
    // not tell the new state. Each change is therefore read back with "autostart".
    EXPECT_EQ(call("autostart"), EncodableValue(false));
    EXPECT_EQ(call("setAutostart", map({{"enabled", true}})), EncodableValue(true));
    EXPECT_EQ(call("autostart"), EncodableValue(true));
    EXPECT_EQ(call("setAutostart", map({})), EncodableValue(true)) << "a missing flag disables";
    EXPECT_EQ(call("autostart"), EncodableValue(false));
    EXPECT_EQ(call("setAutostart", map({{"enabled", "yes"}})), EncodableValue(true)) << "a text is no true";
    EXPECT_EQ(call("autostart"), EncodableValue(false));
}

TEST_F(DesktopChannelTest, PickFilesAsksForTheKindAndAnswersAtMostTwentyPaths) {
    // 25 paths go in so that the limit shows: indices 0 to 19 come back in order, and photo20 to
    // photo24 are cut off.
    for (int i = 0; i < 25; ++i) picker_->chosen.push_back("C:\\photo" + std::to_string(i) + ".jpg");
    const EncodableValue photos = call("pickFiles", map({{"kind", "photo"}}));
    ASSERT_TRUE(photos.get<EncodableList>());
    ASSERT_EQ(photos.get<EncodableList>()->size(), kMaxPaths);
    EXPECT_EQ(photos.get<EncodableList>()->front(), EncodableValue("C:\\photo0.jpg"));
    EXPECT_EQ(photos.get<EncodableList>()->back(), EncodableValue("C:\\photo19.jpg"));

    // An empty choice is what a cancelled dialog gives. The channel answers it with an empty list,
    // not with an error or an empty value.
    picker_->chosen.clear();
    EXPECT_EQ(call("pickFiles", map({{"kind", "file"}})), EncodableValue(EncodableList{})) << "cancelled";
    // Must hold before the two entries are indexed: requests[0] came from "photo", requests[1]
    // from "file".
    ASSERT_EQ(picker_->requests.size(), 2u);
    EXPECT_EQ(picker_->requests[0].title, L"Фото для отправки");
    EXPECT_EQ(picker_->requests[0].filterName, L"Фото");
    EXPECT_EQ(picker_->requests[0].filterPattern, L"*.jpg;*.jpeg;*.png;*.webp;*.gif;*.heic");
    EXPECT_EQ(picker_->requests[1].title, L"Файлы для отправки");
    EXPECT_EQ(picker_->requests[1].filterName, L"");
}

TEST_F(DesktopChannelTest, OpenRevealAndOpenWithRefuseWhatDoesNotExist) {
    test::TempFolder folder;
    // The folder exists but the file is never created, so the path is well formed and only its
    // target is absent.
    const std::string missing = utf8FromUtf16(folder.path()) + "\\нет.txt";
    EXPECT_EQ(call("open", map({{"target", "https://orvel.example/a"}})), EncodableValue(true));
    EXPECT_EQ(call("open", map({{"target", missing}})), EncodableValue(false));
    EXPECT_EQ(call("open", map({{"target", "ftp://orvel.example"}})), EncodableValue(false));
    EXPECT_EQ(call("open", map({})), EncodableValue(false));
    // One entry after four calls: the missing file, the ftp address and the call without a target
    // were turned down before reaching the launcher.
    EXPECT_EQ(launched_, std::vector<std::wstring>{L"https://orvel.example/a"});
    EXPECT_EQ(call("reveal", map({{"path", missing}})), EncodableValue(false));
    EXPECT_EQ(call("openWith", map({{"path", missing}})), EncodableValue(false));
}

TEST_F(DesktopChannelTest, ClipboardFilesAndImage) {
    putOnClipboard(window_.handle(), CF_HDROP, test::makeDropBlock({L"C:\\a.txt", L"C:\\папка"}));
    EXPECT_EQ(call("clipboardFiles"), EncodableValue(EncodableList{"C:\\a.txt", "C:\\папка"}));
    EXPECT_EQ(call("clipboardImage"), EncodableValue()) << "no picture on the clipboard";

    BITMAPINFOHEADER header{};
    // Describes a 2 × 2 picture of 32 bits a pixel: 2 × 4 = 8 bytes a row, 16 for both rows, the
    // size added to the allocation below. biCompression stays 0 (BI_RGB), so the pixels follow the
    // header directly.
    header.biSize = sizeof header;
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    // The clipboard takes movable memory only, which has to be locked to get a pointer for
    // writing.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof header + 16);
    std::memcpy(GlobalLock(block), &header, sizeof header);
    GlobalUnlock(block);
    putOnClipboard(window_.handle(), CF_DIB, block);
    const EncodableValue image = call("clipboardImage");
    const auto* bytes = image.get<std::vector<std::uint8_t>>();
    ASSERT_TRUE(bytes);
    // A BMP file puts a 14-byte file header before the 40-byte picture header. The size is checked
    // first because the bytes are indexed below.
    ASSERT_GE(bytes->size(), 14u + 40u);
    EXPECT_EQ((*bytes)[0], 'B');
    EXPECT_EQ((*bytes)[1], 'M');
    // Bytes 10 to 13 hold the pixel offset, lowest byte first; 14 + 40 = 54 fits into the first of
    // them.
    EXPECT_EQ((*bytes)[10], 54) << "pixels right after a 40-byte header";
    // Putting the picture there emptied the clipboard, so the earlier file list is gone.
    EXPECT_EQ(call("clipboardFiles"), EncodableValue(EncodableList{}));
    putOnClipboard(window_.handle(), 0, nullptr);
}

TEST_F(DesktopChannelTest, HotkeyRegistersAndUnknownMethodsAreNotImplemented) {
    EXPECT_EQ(call("register", map({{"key", "k"}, {"ctrl", true}, {"alt", true}}), DesktopIntegration::kHotkeyChannel),
              EncodableValue(true));
    // A refused combination is a successful answer holding false, not an error.
    EXPECT_EQ(call("register", map({{"key", "K"}, {"ctrl", true}}), DesktopIntegration::kHotkeyChannel),
              EncodableValue(false));
    EXPECT_EQ(call("unregister", {}, DesktopIntegration::kHotkeyChannel), EncodableValue());

    // "Notify" differs from "notify" only in case, so names must match exactly. "onDrop" and
    // "pressed" are calls the integration makes itself and does not accept. call() cannot serve
    // here, since it fails without an envelope.
    for (const auto& [channel, method] :
         {std::pair{DesktopIntegration::kChannel, "Notify"}, std::pair{DesktopIntegration::kChannel, "onDrop"},
          std::pair{DesktopIntegration::kHotkeyChannel, "pressed"}}) {
        const test::CallAnswer answer = test::callMethod(*messenger_.appSide(), channel, method);
        EXPECT_TRUE(answer.answered) << method;
        EXPECT_FALSE(answer.envelope) << method << " is not implemented";
    }
}

TEST_F(DesktopChannelTest, DropsBalloonClicksAndTheHotkeyCallTheApplication) {
    // Both recorders are in place before the first message is sent, so the call for the drop is
    // counted too.
    test::CallRecorder desktop(*messenger_.appSide(), DesktopIntegration::kChannel);
    test::CallRecorder hotkey(*messenger_.appSide(), DesktopIntegration::kHotkeyChannel);

    std::vector<std::wstring> many;
    for (int i = 0; i < 25; ++i) many.push_back(L"C:\\f" + std::to_wstring(i));
    SendMessageW(window_.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(test::makeDropBlock(many)), 0);
    call("notify", map({{"title", "a"}, {"tag", "A"}}));
    call("notify", map({{"title", "b"}, {"tag", "B"}}));
    // The message carries the event but no tag, so the integration has to remember the tag from
    // notify. "B" replaced "A", and the click reports "B".
    SendMessageW(window_.handle(), Win32Tray::kCallbackMessage, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 0));
    SendMessageW(window_.handle(), WM_HOTKEY, Win32Hotkey::kHotkeyId, 0);
    // The calls are waited for with messages being pumped. ASSERT guards the indexing below.
    ASSERT_TRUE(test::pumpUntil([&] { return desktop.calls.size() == 2 && hotkey.calls.size() == 1; }));

    EXPECT_EQ(desktop.calls[0].method, "onDrop");
    const EncodableValue* paths = desktop.calls[0].arguments.find("paths");
    ASSERT_TRUE(paths && paths->get<EncodableList>());
    ASSERT_EQ(paths->get<EncodableList>()->size(), kMaxPaths);
    EXPECT_EQ(paths->get<EncodableList>()->back(), EncodableValue("C:\\f19"));
    EXPECT_EQ(desktop.calls[1].method, "onNotificationClick");
    EXPECT_EQ(desktop.calls[1].arguments, map({{"tag", "B"}})) << "only the latest tag is kept";
    EXPECT_EQ(hotkey.calls[0].method, "pressed");
    EXPECT_TRUE(IsWindowVisible(window_.handle())) << "the hotkey brought the window to the front";
}

}  // namespace
}  // namespace orvel::host::win32
