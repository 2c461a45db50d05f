#pragma once

#include <windows.h>

#include <string>

namespace orvel::host::win32 {

struct LogicalPoint {
    int x = 0;
    int y = 0;
};

struct LogicalSize {
    int width = 0;
    int height = 0;
};

// `logical` pixels at `dpi` dots per inch, where 96 is one to one.
int scaleForDpi(int logical, UINT dpi);

// A top-level window whose client area a content window fills. One window class serves every
// object; it is registered with the first window and unregistered with the last object.
class Win32Window {
public:
    static constexpr const wchar_t* kClassName = L"OrvelMainWindow";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden, with its origin and size scaled by the DPI of the monitor nearest
    // the origin. False when the window cannot be made or OnWindowCreated refuses.
    bool CreateMainWindow(const std::wstring& title, LogicalPoint origin, LogicalSize size);
    void ShowMainWindow();
    // Destroys the window if there is one.
    void Destroy();

    // Makes `content` the child that fills the client area, with the keyboard focus.
    void AttachContent(HWND content);

    HWND windowHandle() const { return window_; }
    HWND contentHandle() const { return content_; }
    // When set, destroying the window ends the thread's message loop with exit code 0.
    void SetQuitOnClose(bool quit) { quitOnClose_ = quit; }

    // Windows that exist of this class now, and whether the class is registered.
    static int liveWindowCount();
    static bool classRegistered();

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static bool registerClass();
    void fillClientArea();

    bool quitOnClose_ = false;
    HWND window_ = nullptr;
    HWND content_ = nullptr;
};

}  // namespace orvel::host::win32
