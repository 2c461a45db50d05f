/*
 * Starts the program and keeps it running: RunnerMain settles the console, enters a COM apartment,
 * describes the engine project (data folder and arguments), builds the main window from it and
 * pumps messages until the loop ends. COM is initialized before the window is made, on the same
 * thread that later runs the loop.
 */
#include "platform/win32/RunnerMain.h"

#include <objbase.h>
#include <shellapi.h>

#include <io.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "platform/win32/RunKeyAutostart.h"
#include "platform/win32/Win32Text.h"

namespace orvel::host::win32 {

std::vector<std::string> commandLineArgumentsUtf8(const wchar_t* commandLine) {
    int count = 0;
    // The result is one block that LocalFree releases whole, so the items are copied out as UTF-8
    // first.
    wchar_t** items = CommandLineToArgvW(commandLine, &count);
    if (items == nullptr) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromUtf16(items[i]));
    LocalFree(items);
    return arguments;
}

void createAndAttachConsole(const std::function<void()>& resyncEngineOutput) {
    // AllocConsole fails when the process already has a console; the streams then stay as they
    // are.
    if (!AllocConsole()) return;
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) == 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) == 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    if (resyncEngineOutput) resyncEngineOutput();
}

std::wstring programDataFolder() {
    // Beside the program, whatever folder it was started from (the Run key starts it elsewhere).
    const std::wstring program = runningProgramPath();
    const std::size_t slash = program.find_last_of(L'\\');
    // Without a backslash the result is relative and depends on the current directory. Otherwise
    // C:\Apps\runner.exe gives C:\Apps\data.
    if (slash == std::wstring::npos) return L"data";
    return program.substr(0, slash + 1) + L"data";
}

int RunnerMain(const RunnerOptions& options) {
    // Started from a terminal, the program joins that console; a new one is opened only when that
    // fails and a debugger is present.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        createAndAttachConsole(options.resyncEngineOutput);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project;
    project.dataFolder = programDataFolder();
    project.arguments =
        commandLineArgumentsUtf8(options.commandLine.empty() ? GetCommandLineW() : options.commandLine.c_str());

    auto window = std::make_unique<HostWindow>(std::move(project), options.makeViewController, options.plugins,
                                               options.makeDesktop);
    if (!window->CreateMainWindow(kMainWindowTitle, kMainWindowOrigin, kMainWindowSize)) {
        window.reset();
        CoUninitialize();
        return 1;
    }
    window->SetQuitOnClose(true);
    if (options.onWindowCreated) options.onWindowCreated(*window);

    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 on an error, so testing for more than 0 ends the loop
    // in both cases.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    window.reset();
    return 0;
}

}  // namespace orvel::host::win32
