#include <windows.h>

#include "orvel_screen_guard_plugin/ScreenGuardPluginCApi.h"
#include "platform/win32/RunnerMain.h"

namespace orvel::host::win32 {
std::unique_ptr<ViewController> createEngineViewController(int width, int height, const EngineProject& project);
}  // namespace orvel::host::win32

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    using namespace orvel::host::win32;
    RunnerOptions options;
    options.makeViewController = &createEngineViewController;
    // The network-connectivity, secure-storage, WebRTC, LiveKit and local-authentication plug-ins
    // belong to published packages that this tree does not build; a Windows build adds them here in
    // this order around the screen guard.
    options.plugins = {{"OrvelScreenGuardPluginCApi", &OrvelScreenGuardPluginCApiRegisterWithRegistrar}};
    return RunnerMain(options);
}
