#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace orvel::host::win32 {

// One program per data folder and user session: the first start holds a named mutex and a
// message-only window; a later start hands its arguments to that window (WM_COPYDATA) and ends.
class Win32SingleInstance {
public:
    static constexpr DWORD kHandOverTimeoutMs = 10000;
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    explicit Win32SingleInstance(const std::wstring& dataFolder);
    ~Win32SingleInstance();
    Win32SingleInstance(const Win32SingleInstance&) = delete;
    Win32SingleInstance& operator=(const Win32SingleInstance&) = delete;

    // True when this process is the first; its thread's message loop then takes later starts'
    // arguments.
    bool claim();
    // Hands `arguments` (UTF-8) to the first program; false when none took them in `timeoutMs`.
    bool handOver(const std::vector<std::string>& arguments, DWORD timeoutMs = kHandOverTimeoutMs);

    // Runs on the first program with the arguments of each later start.
    std::function<void(const std::vector<std::string>& arguments)> onArguments;

    // The base of the names of the mutex, the event and the window class for `dataFolder`; the
    // same for every spelling of the folder's letters' case.
    static std::wstring instanceName(const std::wstring& dataFolder);

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    bool receive(const COPYDATASTRUCT& data);

    std::wstring name_;
    HANDLE mutex_ = nullptr;
    HANDLE ready_ = nullptr;
    HWND window_ = nullptr;
    bool classRegistered_ = false;
};

}  // namespace orvel::host::win32
