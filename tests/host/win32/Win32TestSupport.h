#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvel::host::win32::test {

// A hidden top-level window whose messages go to `onMessage` first.
class TestWindow {
public:
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wparam, LPARAM lparam)>;

    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window_; }
    Handler onMessage;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    HWND window_ = nullptr;
};

// A file-drop block of `paths` as the shell builds it (wide paths, each ended by a zero, and a
// final zero); the caller or DragFinish frees it.
HGLOBAL makeDropBlock(const std::vector<std::wstring>& paths);

// A fresh folder under the temporary folder, removed with what it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& path() const { return path_; }
    // Creates the empty file `name` in the folder and answers its path.
    std::wstring file(const std::wstring& name) const;

private:
    std::wstring path_;
};

}  // namespace orvel::host::win32::test

#include "platform/win32/MethodChannel.h"

namespace orvel::host::win32::test {

// Runs the thread's messages until `done` holds or `timeoutMs` passed; whether it holds.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000);

// The answer to one method call.
struct CallAnswer {
    bool answered = false;
    // None for the not-implemented answer.
    std::optional<MethodEnvelope> envelope;
};

// Calls `method` on `channel` from `messenger` and waits for its answer.
CallAnswer callMethod(BinaryMessenger& messenger, const std::string& channel, const std::string& method,
                      const EncodableValue& arguments = {});

// The calls that arrive on `channel` at `messenger`, each answered with success.
struct CallRecorder {
    CallRecorder(BinaryMessenger& messenger, const std::string& channel);
    ~CallRecorder();
    BinaryMessenger& messenger;
    std::string channel;
    std::vector<MethodCall> calls;
};

// The folder of the running test program, ended by a backslash.
std::wstring programFolder();

}  // namespace orvel::host::win32::test
