/*
 * Creates a DPI-scaled top-level window and keeps one content window stretched over it. The static
 * window procedure finds the object through the window's user data and passes messages to the
 * virtual HandleWindowMessage, where derived classes can step in. The window class is shared by
 * all objects through two unsynchronized globals, so objects belong on one thread. Creation comes
 * first, then AttachContent, then showing.
 */
#include "platform/win32/Win32Window.h"

#include <shellscalingapi.h>

#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32System.h"

namespace orvel::host::win32 {

namespace {

// Counts Win32Window objects, including those whose window is not created yet or already
// destroyed.
int liveWindows = 0;
bool registered = false;

constexpr UINT kDefaultDpi = 96;

UINT dpiNear(POINT point) {
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = kDefaultDpi;
    UINT dpiY = kDefaultDpi;
    // The effective DPI is the same on both axes, so dpiX alone serves. Without a monitor or a
    // reading, 96 leaves sizes unscaled.
    if (monitor == nullptr || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) return kDefaultDpi;
    return dpiX;
}

// Scales the window's frame with the monitor's DPI where the system has the function.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = GetModuleHandleW(L"User32.dll");
    if (user32 == nullptr) return;
    using EnableFunction = BOOL(WINAPI*)(HWND);
    auto enable =
        reinterpret_cast<EnableFunction>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) enable(window);
}

}  // namespace

// MulDiv rounds to the nearest integer: 101 at 144 DPI is 151.5 and gives 152.
int scaleForDpi(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), kDefaultDpi); }

Win32Window::Win32Window() { ++liveWindows; }

Win32Window::~Win32Window() {
    // The derived part is already gone here, so the virtual calls that this sets off reach only
    // this class's versions. The window must be destroyed before its class is unregistered.
    Destroy();
    if (--liveWindows == 0 && registered) {
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        registered = false;
    }
}

int Win32Window::liveWindowCount() { return liveWindows; }

bool Win32Window::classRegistered() { return registered; }

bool Win32Window::registerClass() {
    if (registered) return true;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kProgramIconId));
    windowClass.lpszClassName = kClassName;
    registered = RegisterClassW(&windowClass) != 0;
    return registered;
}

bool Win32Window::CreateMainWindow(const std::wstring& title, LogicalPoint origin, LogicalSize size) {
    // An object holds one window at a time, so an earlier one goes first.
    Destroy();
    if (!registerClass()) return false;
    const UINT dpi = dpiNear(POINT{origin.x, origin.y});
    // Passing this lets WM_NCCREATE set window_ before CreateWindowExW returns, so messages sent
    // during creation already reach the object.
    HWND window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaleForDpi(origin.x, dpi),
                                  scaleForDpi(origin.y, dpi), scaleForDpi(size.width, dpi),
                                  scaleForDpi(size.height, dpi), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) return false;
    updateWindowTheme(window);
    // After a refusal the window still exists until Destroy or the destructor runs.
    return OnWindowCreated();
}

void Win32Window::ShowMainWindow() {
    if (window_ != nullptr) ShowWindow(window_, SW_SHOWNORMAL);
}

void Win32Window::Destroy() {
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
    // Destroying a parent also destroys its child windows, so the content handle is no longer
    // valid.
    content_ = nullptr;
}

void Win32Window::AttachContent(HWND content) {
    // Stored first, because fillClientArea does nothing without it.
    content_ = content;
    SetParent(content, window_);
    fillClientArea();
    SetFocus(content);
}

void Win32Window::fillClientArea() {
    if (content_ == nullptr || window_ == nullptr) return;
    RECT client{};
    GetClientRect(window_, &client);
    MoveWindow(content_, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
        // This takes effect only while WM_NCCREATE is being handled. The message then goes on to
        // the default procedure, whose result lets creation continue.
        enableNonClientDpiScaling(window);
    } else if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleWindowMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            // Later messages of this window, if any, go to the default procedure.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            // Both handles are cleared before OnWindowDestroyed, so the hook sees no window.
            window_ = nullptr;
            content_ = nullptr;
            OnWindowDestroyed();
            if (quitOnClose_) PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            fillClientArea();
            return 0;
        case WM_ACTIVATE:
            // Activation would otherwise leave the keyboard with the frame instead of the content.
            if (content_ != nullptr) SetFocus(content_);
            return 0;
        case WM_DPICHANGED: {
            // The system suggests a rectangle already scaled for the new DPI. Applying it resizes
            // the window, and WM_SIZE then refits the content.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            // Serves as the cue to read the theme again, so a change reaches an open window.
            updateWindowTheme(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroyed() {}

}  // namespace orvel::host::win32
