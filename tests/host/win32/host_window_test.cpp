#include <gtest/gtest.h>

#include <shellscalingapi.h>

#include "ChildWindowEngine.h"
#include "Win32TestSupport.h"
#include "platform/win32/RunnerMain.h"
#include "platform/win32/Win32Tray.h"

namespace orvel::host::win32 {
namespace {

using test::ChildWindowViewController;

RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT clientRect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

// The content's rectangle in the parent's client coordinates.
RECT childRect(HWND parent, HWND child) {
    RECT rect = windowRect(child);
    // A RECT is two points in a row, so both corners are mapped in one call; the null window means
    // screen coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

UINT monitorDpiAt(POINT point) {
    // 96 is the unscaled DPI and stands if the call writes nothing.
    UINT x = 96;
    UINT y = 96;
    GetDpiForMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y);
    return x;
}

// The position and size the main window was created with, before the screen bounds it: wine's
// display-less screen is 1024 × 768, smaller than the window.
RECT createdMainWindow{};

// HCBT_CREATEWND arrives before the window is placed, so it still shows the position and size that
// were asked for. The rectangle keeps right and bottom as x + cx and y + cy.
LRESULT CALLBACK watchCreation(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
        // A class can be named by an atom instead of a text. Its high word is then 0, and the
        // value must not be read as a pointer.
        if (HIWORD(reinterpret_cast<ULONG_PTR>(create->lpszClass)) != 0 &&
            std::wstring(create->lpszClass) == Win32Window::kClassName)
            createdMainWindow = {create->x, create->y, create->x + create->cx, create->y + create->cy};
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The registration functions are plain function pointers without a context, so they record into
// this global, which a test clears before its run.
std::vector<std::string> registeredPlugins;

void recordGuardRegistration(OrvelPluginRegistrarRef registrar) {
    // Also proves that the handle passed to a plugin leads back to a registrar.
    registeredPlugins.push_back(PluginRegistrar::fromHandle(registrar) != nullptr ? "guard" : "no registrar");
}

void recordOtherRegistration(OrvelPluginRegistrarRef) { registeredPlugins.push_back("other"); }

TEST(Win32Window, OriginAndSizeFollowTheMonitorScale) {
    struct Case {
        UINT dpi;
        int x, y, width, height;
    };
    // 96 DPI is scale 1, so 144 is 1.5: an origin of 10 becomes 15, and 1280 × 800 becomes 1920 ×
    // 1200.
    const Case cases[] = {{96, 10, 10, 1280, 800}, {144, 15, 15, 1920, 1200}, {192, 20, 20, 2560, 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(scaleForDpi(kMainWindowOrigin.x, c.dpi), c.x);
        EXPECT_EQ(scaleForDpi(kMainWindowOrigin.y, c.dpi), c.y);
        EXPECT_EQ(scaleForDpi(kMainWindowSize.width, c.dpi), c.width);
        EXPECT_EQ(scaleForDpi(kMainWindowSize.height, c.dpi), c.height);
    }
}

TEST(CommandLine, ArgumentsAfterTheProgramPathAsUtf8) {
    struct Case {
        const wchar_t* line;
        std::vector<std::string> arguments;
    };
    // A lone high surrogate is not valid UTF-16. Such an argument becomes an empty text and keeps
    // its place, giving "ok" and "". The string must outlive the cases, which hold only its
    // pointer.
    const std::wstring badItem = std::wstring(L"p.exe ok ") + static_cast<wchar_t>(0xD800);
    const Case cases[] = {
        {L"\"C:\\Program Files\\Orvel\\orvel.exe\" --minimized", {"--minimized"}},
        {L"orvel.exe \"два слова\" a\\\"b", {"два слова", "a\"b"}},
        {L"orvel.exe", {}},
        {badItem.c_str(), {"ok", ""}},
    };
    // The program's own name is left out, so a bare "orvel.exe" gives an empty list.
    for (const Case& c : cases) EXPECT_EQ(commandLineArgumentsUtf8(c.line), c.arguments);
}

TEST(CommandLine, MinimizedAnywhereKeepsTheWindowHidden) {
    EXPECT_TRUE(startedMinimized({"--minimized"}));
    EXPECT_TRUE(startedMinimized({"orvel://chat/1", "--minimized"}));
    EXPECT_FALSE(startedMinimized({}));
    // Only the exact text counts, not a longer argument that begins with it.
    EXPECT_FALSE(startedMinimized({"--minimized=1", "-minimized"}));
}

TEST(RunnerMain, ShowsTheWindowAfterTheFirstFrameAndEndsWithZeroWhenClosed) {
    registeredPlugins.clear();
    test::EngineRecord record;
    // Starts true, so the final check fails if onWindowCreated never ran.
    bool visibleBeforeFrame = true;
    bool checked = false;
    HWND main = nullptr;
    RunnerOptions options;
    options.makeViewController = test::childWindowEngineFactory(record);
    options.plugins = {{"First", &recordOtherRegistration},
                       {"OrvelScreenGuardPluginCApi", &recordGuardRegistration},
                       {"Last", &recordOtherRegistration}};
    options.commandLine = L"orvel.exe --flag \"два слова\"";
    // A platform without any service: the host has to run with all of them null.
    options.makeDesktop = [](HWND) { return Win32DesktopPlatform(); };
    options.onWindowCreated = [&](HostWindow& window) {
        main = window.windowHandle();
        visibleBeforeFrame = IsWindowVisible(main);
    };
    record.afterFrame = [&] {
        EXPECT_TRUE(IsWindowVisible(main));
        wchar_t title[32] = {};
        GetWindowTextW(main, title, 32);
        EXPECT_STREQ(title, L"Orvel");
        // The scale comes from the monitor that holds the unscaled origin 10, 10.
        const UINT dpi = monitorDpiAt({10, 10});
        EXPECT_EQ(createdMainWindow.left, scaleForDpi(10, dpi));
        EXPECT_EQ(createdMainWindow.top, scaleForDpi(10, dpi));
        EXPECT_EQ(createdMainWindow.right - createdMainWindow.left, scaleForDpi(1280, dpi));
        EXPECT_EQ(createdMainWindow.bottom - createdMainWindow.top, scaleForDpi(800, dpi));
        EXPECT_EQ(windowRect(main).left, scaleForDpi(10, dpi));
        EXPECT_EQ(GetParent(record.view), main);
        EXPECT_TRUE(sameRect(childRect(main, record.view), clientRect(main)));
        EXPECT_EQ(record.width, clientRect(main).right);
        EXPECT_EQ(record.height, clientRect(main).bottom);
        EXPECT_EQ(GetFocus(), record.view);

        // The size message is handled before SetWindowPos returns, so the content can be compared
        // at once.
        SetWindowPos(main, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(clientRect(main).right, childRect(main, record.view).right) << "the content follows a resize";
        EXPECT_EQ(clientRect(main).bottom, childRect(main, record.view).bottom);

        SendMessageW(main, WM_FONTCHANGE, 0, 0);
        EXPECT_EQ(record.engine->fontReloads, 1);
        checked = true;
        // Posted, so the window closes from the message loop after this callback has returned, not
        // while the engine is still inside it.
        PostMessageW(main, WM_CLOSE, 0, 0);
    };

    // Has to be set before RunnerMain creates the window, and on the same thread, since the hook
    // sees only this one.
    HHOOK hook = SetWindowsHookExW(WH_CBT, &watchCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(RunnerMain(options), 0);
    UnhookWindowsHookEx(hook);
    // Shows that afterFrame ran to its end; without it, a run with no frame would skip those
    // checks unnoticed.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(visibleBeforeFrame) << "the window waits for the engine's first frame";
    EXPECT_EQ(record.project.dataFolder, test::programFolder() + L"data");
    EXPECT_EQ(record.project.arguments, (std::vector<std::string>{"--flag", "два слова"}));
    // "guard" between the two others shows that plugins register in the order of the list.
    EXPECT_EQ(registeredPlugins, (std::vector<std::string>{"other", "guard", "other"}));
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(Win32Window::liveWindowCount(), 0);
    EXPECT_FALSE(Win32Window::classRegistered()) << "the class goes with the last window";
}

TEST(RunnerMain, StartWithoutEngineOrViewEndsWithOne) {
    for (const auto fault : {ChildWindowViewController::Fault::NoEngine, ChildWindowViewController::Fault::NoView}) {
        SCOPED_TRACE(static_cast<int>(fault));
        test::EngineRecord record;
        RunnerOptions options;
        options.makeViewController = test::childWindowEngineFactory(record, fault);
        options.makeDesktop = [](HWND) { return Win32DesktopPlatform(); };
        bool reachedLoop = false;
        // Stays false when the start fails before the window is reported, and RunnerMain then
        // returns 1 instead of waiting in its loop.
        options.onWindowCreated = [&](HostWindow&) { reachedLoop = true; };
        EXPECT_EQ(RunnerMain(options), 1);
        EXPECT_FALSE(reachedLoop);
        EXPECT_EQ(FindWindowW(Win32Window::kClassName, nullptr), nullptr) << "nothing is left on screen";
        EXPECT_EQ(Win32Window::liveWindowCount(), 0);
    }
}

TEST(RunnerMain, StartedMinimizedStaysHiddenUntilTheTrayIconIsClicked) {
    test::EngineRecord record;
    HWND main = nullptr;
    bool hiddenAfterFrame = false;
    bool shownByTray = false;
    RunnerOptions options;
    options.makeViewController = test::childWindowEngineFactory(record);
    options.commandLine = L"orvel.exe --minimized";
    options.makeDesktop = [](HWND window) {
        Win32DesktopPlatform platform;
        platform.tray = std::make_unique<Win32Tray>(window, nullptr);
        return platform;
    };
    options.onWindowCreated = [&](HostWindow& window) { main = window.windowHandle(); };
    record.afterFrame = [&] {
        hiddenAfterFrame = !IsWindowVisible(main);
        // Handled before SendMessageW returns, so visibility can be read on the next line.
        SendMessageW(main, Win32Tray::kCallbackMessage, 0, MAKELPARAM(WM_LBUTTONUP, 0));
        shownByTray = IsWindowVisible(main);
        // Destroying the window directly also ends the loop with 0, as closing it does.
        DestroyWindow(main);
    };
    EXPECT_EQ(RunnerMain(options), 0);
    EXPECT_TRUE(hiddenAfterFrame);
    EXPECT_TRUE(shownByTray);
    EXPECT_EQ(record.project.arguments, std::vector<std::string>{"--minimized"});
}

// The host window's order: the engine's hook first, then the desktop integration, then the base.
TEST(HostWindow, EngineHookTakesMessagesBeforeTheDesktop) {
    test::EngineRecord record;
    HostWindow window({L"data", {}}, test::childWindowEngineFactory(record), {}, [](HWND main) {
        Win32DesktopPlatform platform;
        platform.drops = std::make_unique<Win32DropTarget>(main);
        return platform;
    });
    ASSERT_TRUE(window.CreateMainWindow(L"Orvel", kMainWindowOrigin, kMainWindowSize));
    test::CallRecorder drops(*record.engine->appSide(), "orvel/desktop");
    // Makes the engine's hook claim this message. The 7 returned below is the hook's answer, so it
    // shows who handled the drop.
    record.consumed = WM_DROPFILES;
    HGLOBAL block = test::makeDropBlock({L"C:\\a.txt"});
    EXPECT_EQ(SendMessageW(window.windowHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0), 7);
    // The drop target never saw this block, so the test frees it. The second block goes to the
    // drop target and is not freed here.
    GlobalFree(block);
    record.consumed = 0;
    SendMessageW(window.windowHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(test::makeDropBlock({L"C:\\b.txt"})), 0);
    EXPECT_TRUE(test::pumpUntil([&] { return !drops.calls.empty(); }));
    // Exactly one call, though two drops were sent: the claimed one never reached the desktop
    // integration.
    ASSERT_EQ(drops.calls.size(), 1u);
    EXPECT_EQ(drops.calls[0].method, "onDrop");
}

TEST(HostWindow, DpiChangeTakesTheSuggestedRectangleAndTheContentFollows) {
    test::EngineRecord record;
    HostWindow window({L"data", {}}, test::childWindowEngineFactory(record), {},
                      [](HWND) { return Win32DesktopPlatform(); });
    ASSERT_TRUE(window.CreateMainWindow(L"Orvel", kMainWindowOrigin, kMainWindowSize));
    const HWND main = window.windowHandle();
    // 800 × 600 on the screen. Windows suggests a rectangle already fitted to the new DPI, so the
    // window must take it unchanged and not multiply by 1.5 again.
    RECT suggested{40, 30, 840, 630};
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_TRUE(sameRect(windowRect(main), suggested));
    EXPECT_TRUE(sameRect(childRect(main, record.view), clientRect(main)));
    EXPECT_FALSE(IsWindowVisible(main)) << "a DPI change shows nothing";
}

TEST(Program, ThisBuildWithoutAnEngineEndsWithOne) {
    const std::wstring program = test::programFolder() + L"orvel.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it needs a buffer of its own. The quotes
    // keep a path with spaces in one piece.
    std::wstring line = L"\"" + program + L"\"";
    ASSERT_TRUE(
        CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Waits at most 60 seconds, so a program that fails to end fails the test instead of blocking
    // it.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    // Starts at 0, so an exit code that could not be read does not pass for the expected 1.
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 1u);
}

}  // namespace
}  // namespace orvel::host::win32
