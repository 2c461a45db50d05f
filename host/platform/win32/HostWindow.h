#pragma once

#include <memory>
#include <vector>

#include "platform/win32/DesktopIntegration.h"
#include "platform/win32/EngineEmbedding.h"
#include "platform/win32/Win32Window.h"

namespace orvel::host::win32 {

// A native plug-in: the registrar's plug-in name and the plug-in's exported registration function.
struct PluginRegistration {
    const char* name;
    void (*registerWithRegistrar)(OrvelPluginRegistrarRef registrar);
};

// Registers `plugins` in their order, each with the engine's registrar for its name; a plug-in for
// which the engine gives no registrar is left out.
void RegisterPlugins(Engine& engine, const std::vector<PluginRegistration>& plugins);

// Whether the program was started to stay hidden: "--minimized" anywhere among its arguments, or
// launched by the packaged startup task.
bool startedMinimized(const std::vector<std::string>& arguments);

// The main window: it embeds the engine's view, registers the plug-ins and serves the desktop
// channels. It is shown after the engine's first frame unless started minimized.
class HostWindow : public Win32Window {
public:
    // `makeDesktop` builds the Windows services for the window; empty: the system's.
    using DesktopFactory = std::function<Win32DesktopPlatform(HWND window)>;

    HostWindow(EngineProject project, ViewControllerFactory makeViewController, std::vector<PluginRegistration> plugins,
               DesktopFactory makeDesktop = {});
    ~HostWindow() override;

    ViewController* viewController() const { return viewController_.get(); }
    DesktopIntegration* desktopIntegration() const { return desktop_.get(); }

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    EngineProject project_;
    ViewControllerFactory makeViewController_;
    std::vector<PluginRegistration> plugins_;
    DesktopFactory makeDesktop_;
    std::unique_ptr<ViewController> viewController_;
    std::unique_ptr<DesktopIntegration> desktop_;
};

}  // namespace orvel::host::win32
