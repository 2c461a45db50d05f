#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "platform/win32/BinaryMessenger.h"

namespace orvel::host::win32 {

// An in-process messenger with two ends, application and host, on the thread that made it. Every
// delivery and every reply is queued on that thread's message loop, never run re-entrantly.
class LocalMessenger {
public:
    LocalMessenger();
    ~LocalMessenger();
    LocalMessenger(const LocalMessenger&) = delete;
    LocalMessenger& operator=(const LocalMessenger&) = delete;

    BinaryMessenger* appSide();
    BinaryMessenger* hostSide();

private:
    class End;
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void post(std::function<void()> task);
    void runNext();

    HWND queue_ = nullptr;
    std::deque<std::function<void()>> tasks_;
    std::unique_ptr<End> app_;
    std::unique_ptr<End> host_;
};

}  // namespace orvel::host::win32
