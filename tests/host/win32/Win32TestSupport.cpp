/*
 * Gives the Win32 tests their shared tools: a window with a replaceable message handler, file-drop
 * blocks, temporary folders, and method calls over a messenger. Waiting is done by pumping the
 * calling thread's messages, because replies and window messages may need that thread to run.
 * Setup that fails throws std::runtime_error, while a wait that runs out of time is reported in
 * the result.
 */
#include "Win32TestSupport.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

namespace orvel::host::win32::test {

namespace {

constexpr const wchar_t* kClassName = L"OrvelWin32TestWindow";

}  // namespace

TestWindow::TestWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &TestWindow::procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);  // Already registered by an earlier window: that class is the same.
    window_ = CreateWindowExW(0, kClassName, L"Orvel test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              instance, this);
    if (window_ == nullptr) throw std::runtime_error("the test window cannot be created");
}

TestWindow::~TestWindow() {
    // DestroyWindow sends further messages to the procedure. With the pointer cleared they get
    // default handling instead of reaching onMessage while the object is being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK TestWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that come before WM_NCCREATE. While the constructor runs, onMessage is
    // still empty, so the creation messages also take the default path.
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->onMessage) {
        if (const std::optional<LRESULT> result = self->onMessage(message, wparam, lparam)) return *result;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HGLOBAL makeDropBlock(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    // The list must end in two zeros even when it holds no path. For the paths "a" and "b" it is
    // a, 0, b, 0, 0: five characters, or 10 bytes after the DROPFILES header.
    if (paths.empty()) list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    return block;
}

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0) throw std::runtime_error("no temporary folder");
    // Only a name that is already taken leads to another attempt with a higher number. Any other
    // error throws, so the loop cannot spin on a folder that is not writable.
    for (unsigned attempt = 0;; ++attempt) {
        path_ = std::wstring(base) + L"orvel-win32-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
        if (CreateDirectoryW(path_.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("the test folder cannot be made");
    }
}

TempFolder::~TempFolder() {
    // The shell's delete takes a list ended by two zeros.
    std::wstring from = path_ + L'\0';
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationW(&operation);
}

std::wstring TempFolder::file(const std::wstring& name) const {
    const std::wstring path = path_ + L"\\" + name;
    // CREATE_ALWAYS empties a file that already has this name.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("the test file cannot be made");
    CloseHandle(file);
    return path;
}

}  // namespace orvel::host::win32::test

namespace orvel::host::win32::test {

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The condition is tested before the deadline, so a wait that is already satisfied succeeds
    // even with a timeout of 0.
    while (!done()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        MSG message;
        // The queue is drained completely, since the wait above does not wake for messages that an
        // earlier peek has already seen.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

CallAnswer callMethod(BinaryMessenger& messenger, const std::string& channel, const std::string& method,
                      const EncodableValue& arguments) {
    // The answer is shared with the reply callback, which may still run after the wait below has
    // timed out and this function has returned.
    auto answer = std::make_shared<CallAnswer>();
    messenger.send(channel, StandardMethodCodec::encodeMethodCall({method, arguments}), [answer](const Bytes& reply) {
        answer->answered = true;
        // An empty reply means not implemented: answered becomes true and the envelope stays
        // unset. After a timeout answered is still false.
        if (!reply.empty()) answer->envelope = StandardMethodCodec::decodeEnvelope(reply);
    });
    pumpUntil([&] { return answer->answered; });
    return *answer;
}

CallRecorder::CallRecorder(BinaryMessenger& messenger, const std::string& channel)
    : messenger(messenger), channel(channel) {
    // The handler captures this, so the destructor has to remove it from the channel. A message
    // that does not decode is not recorded but still gets the success reply.
    messenger.setMessageHandler(channel, [this](const Bytes& message, BinaryReply reply) {
        if (std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message))
            calls.push_back(std::move(*call));
        reply(StandardMethodCodec::encodeSuccessEnvelope({}));
    });
}

CallRecorder::~CallRecorder() { messenger.setMessageHandler(channel, {}); }

std::wstring programFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path, length);
    // Adding 1 keeps the backslash: C:\\t\\a.exe gives C:\\t\\.
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

}  // namespace orvel::host::win32::test
