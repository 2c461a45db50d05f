#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/HostWindow.h"

namespace orvel::host::win32 {

// The arguments of `commandLine` after the program path, split by the shell's rules, each as
// UTF-8; empty when the line cannot be split.
std::vector<std::string> commandLineArgumentsUtf8(const wchar_t* commandLine = GetCommandLineW());

// Opens a console and sends standard output and standard error to it; `resyncEngineOutput` lets the
// engine pick up the new streams.
void createAndAttachConsole(const std::function<void()>& resyncEngineOutput = {});

// The engine's assets folder "data" beside the running program.
std::wstring programDataFolder();

// What the program starts with.
struct RunnerOptions {
    ViewControllerFactory makeViewController;
    std::vector<PluginRegistration> plugins;
    // Empty: the process's own command line.
    std::wstring commandLine;
    // Empty: the system's services for the window.
    HostWindow::DesktopFactory makeDesktop;
    std::function<void()> resyncEngineOutput;
    // Runs with the main window once it exists, before the message loop.
    std::function<void(HostWindow& window)> onWindowCreated;
};

inline constexpr const wchar_t* kMainWindowTitle = L"Orvel";
inline constexpr LogicalPoint kMainWindowOrigin{10, 10};
inline constexpr LogicalSize kMainWindowSize{1280, 800};

// The program: the console under a debugger, a single-threaded COM apartment, the main window over
// the engine with the folder "data", and the message loop. 0 after the window closed; 1 when the
// window, the engine or its view cannot be made.
int RunnerMain(const RunnerOptions& options);

}  // namespace orvel::host::win32
