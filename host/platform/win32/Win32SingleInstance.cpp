/*
 * Lets one process per data folder serve later starts in the same session. The folder is hashed
 * into a name that the mutex, the ready event and the window class share, so separate processes
 * meet without any other contact. The first process calls claim and then pumps messages on that
 * thread; a later one, refused by claim, calls handOver. The arguments travel as one block of
 * UTF-16 strings, which receive checks and splits before it calls onArguments.
 */
#include "platform/win32/Win32SingleInstance.h"

#include <cstdio>

#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {

namespace {

// Marks a WM_COPYDATA block as a hand-over of arguments.
constexpr ULONG_PTR kHandOverTag = 0x4F52564C;

std::wstring upperCase(const std::wstring& text) {
    // LCMapStringEx rejects a length of zero, so empty text returns early.
    if (text.empty()) return text;
    std::wstring out(text.size(), L'\0');
    const int length =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), out.data(),
                      static_cast<int>(out.size()), nullptr, nullptr, 0);
    return length == static_cast<int>(text.size()) ? out : text;
}

}  // namespace

std::wstring Win32SingleInstance::instanceName(const std::wstring& dataFolder) {
    // FNV-1a over the upper-cased folder: object names cannot hold backslashes.
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : upperCase(dataFolder)) {
        // Each step mixes in a whole UTF-16 unit, not a byte. Every start must hash alike, or it
        // would look for another name.
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits, zero-padded, and the terminator.
    wchar_t digits[17];
    std::swprintf(digits, 17, L"%016llx", static_cast<unsigned long long>(hash));
    return std::wstring(L"Orvel-") + digits;
}

Win32SingleInstance::Win32SingleInstance(const std::wstring& dataFolder) : name_(instanceName(dataFolder)) {}

Win32SingleInstance::~Win32SingleInstance() {
    // The window goes before its class, which cannot be unregistered while a window uses it. The
    // mutex goes last, so no other process can claim the name while the rest still exists.
    // DestroyWindow works only on the thread that called claim.
    if (window_ != nullptr) DestroyWindow(window_);
    if (classRegistered_) UnregisterClassW(name_.c_str(), GetModuleHandleW(nullptr));
    if (ready_ != nullptr) CloseHandle(ready_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool Win32SingleInstance::claim() {
    if (window_ != nullptr) return true;
    if (mutex_ == nullptr) {
        mutex_ = CreateMutexW(nullptr, FALSE, (L"Local\\" + name_).c_str());
        if (mutex_ == nullptr) return false;
        // The mutex is never locked; its existence alone marks the first process. GetLastError
        // must be read before any other call can change it. A later start closes its handle, since
        // an open one would keep the name alive after the first process ends.
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex_);
            mutex_ = nullptr;
            return false;
        }
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Win32SingleInstance::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name_.c_str();
    classRegistered_ = RegisterClassW(&windowClass) != 0;
    if (!classRegistered_) return false;
    window_ = CreateWindowExW(0, name_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    if (window_ == nullptr) return false;
    // Later starts wait for this before they look for the window.
    ready_ = CreateEventW(nullptr, TRUE, FALSE, (L"Local\\" + name_ + L"-ready").c_str());
    if (ready_ != nullptr) SetEvent(ready_);
    return true;
}

bool Win32SingleInstance::handOver(const std::vector<std::string>& arguments, DWORD timeoutMs) {
    std::wstring block;
    for (const std::string& argument : arguments) {
        block += utf16FromUtf8(argument);
        // Each argument ends in a zero unit, so empty ones survive: "a" and "bc" make 5 units, 10
        // bytes. The terminators count towards the size limit.
        block += L'\0';
    }
    const std::size_t bytes = block.size() * sizeof(wchar_t);
    if (bytes > kMaxMessageBytes) return false;

    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (L"Local\\" + name_ + L"-ready").c_str());
    if (ready == nullptr) return false;
    // This wait and the send below each get the full timeoutMs, so a call with the default 10000
    // can last about 20 seconds.
    const bool isReady = WaitForSingleObject(ready, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(ready);
    if (!isReady) return false;
    // Message-only windows are found only when the search starts from HWND_MESSAGE.
    HWND first = FindWindowExW(HWND_MESSAGE, nullptr, name_.c_str(), nullptr);
    if (first == nullptr) return false;

    // The first program brings its window forward, which the system allows only when asked.
    DWORD process = 0;
    GetWindowThreadProcessId(first, &process);
    if (process != 0) AllowSetForegroundWindow(process);

    COPYDATASTRUCT data{};
    data.dwData = kHandOverTag;
    data.cbData = static_cast<DWORD>(bytes);
    data.lpData = block.data();
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                             timeoutMs, &answer);
    // A nonzero result only means the message was processed in time; the TRUE from receive shows
    // that the block was accepted.
    return sent != 0 && answer == TRUE;
}

bool Win32SingleInstance::receive(const COPYDATASTRUCT& data) {
    if (data.dwData != kHandOverTag || data.cbData > kMaxMessageBytes || data.cbData % sizeof(wchar_t) != 0)
        return false;
    if (data.cbData > 0 && data.lpData == nullptr) return false;
    const std::size_t units = data.cbData / sizeof(wchar_t);
    const std::wstring_view block(static_cast<const wchar_t*>(data.lpData), units);
    // The closing zero guarantees that each find below succeeds, so end is never npos.
    if (!block.empty() && block.back() != L'\0') return false;
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < block.size()) {
        const std::size_t end = block.find(L'\0', start);
        arguments.push_back(utf8FromUtf16(block.substr(start, end - start)));
        start = end + 1;
    }
    // The sender stays blocked until this handler returns; a handler slower than its timeout makes
    // the hand-over look failed there.
    if (onArguments) onArguments(arguments);
    return true;
}

LRESULT CALLBACK Win32SingleInstance::windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The object pointer arrives with WM_NCCREATE; until it is stored, messages take the default
    // path.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32SingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_COPYDATA)
        return self->receive(*reinterpret_cast<const COPYDATASTRUCT*>(lparam)) ? TRUE : FALSE;
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace orvel::host::win32
