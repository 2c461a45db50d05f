/*
 * Ties the engine's view, the plug-ins and the desktop services to the life of one top-level
 * window. Creation makes the view controller first, since the plug-ins and the desktop services
 * both need its engine; destruction goes the other way. A window message is offered to the engine,
 * then to the desktop services, and reaches the base window only if neither gave a result.
 */
#include "platform/win32/HostWindow.h"

#include <algorithm>

#include "platform/win32/PackagedAutostart.h"

namespace orvel::host::win32 {

void RegisterPlugins(Engine& engine, const std::vector<PluginRegistration>& plugins) {
    for (const PluginRegistration& plugin : plugins) {
        PluginRegistrar* registrar = engine.registrarForPlugin(plugin.name);
        if (registrar != nullptr) plugin.registerWithRegistrar(registrar->handle());
    }
}

bool startedMinimized(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--minimized") != arguments.end() || launchedByStartupTask();
}

HostWindow::HostWindow(EngineProject project, ViewControllerFactory makeViewController,
                       std::vector<PluginRegistration> plugins, DesktopFactory makeDesktop)
    : project_(std::move(project)),
      makeViewController_(std::move(makeViewController)),
      plugins_(std::move(plugins)),
      makeDesktop_(std::move(makeDesktop)) {
    if (!makeDesktop_) makeDesktop_ = &systemDesktopPlatform;
}

// The window goes while this object still is one, so its destruction runs OnWindowDestroyed here.
HostWindow::~HostWindow() { Destroy(); }

LRESULT HostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Both members are empty before OnWindowCreated fills them and after OnWindowDestroyed, so
    // messages in those periods fall through to the base window.
    if (viewController_) {
        if (std::optional<LRESULT> result = viewController_->handleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }
    if (desktop_) {
        if (MessageResult result = desktop_->HandleDesktopWindowMessage(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && viewController_ && viewController_->engine())
        viewController_->engine()->reloadSystemFonts();
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

bool HostWindow::OnWindowCreated() {
    Win32Window::OnWindowCreated();
    RECT client{};
    GetClientRect(windowHandle(), &client);
    if (makeViewController_)
        viewController_ = makeViewController_(client.right - client.left, client.bottom - client.top, project_);
    // A controller without an engine or a view stays in viewController_ after this return, so code
    // elsewhere has to test engine() again, as the WM_FONTCHANGE branch does.
    if (!viewController_ || viewController_->engine() == nullptr || viewController_->view() == nullptr) return false;
    Engine& engine = *viewController_->engine();
    RegisterPlugins(engine, plugins_);
    desktop_ = std::make_unique<DesktopIntegration>(windowHandle(), engine.messenger(), makeDesktop_(windowHandle()));
    AttachContent(viewController_->view()->windowHandle());
    const bool minimized = startedMinimized(project_.arguments);
    // Set before forceRedraw, so that the frame requested there finds the callback in place. When
    // started minimized, the callback runs but leaves the window hidden.
    viewController_->setNextFrameCallback([this, minimized] {
        if (!minimized) ShowMainWindow();
    });
    viewController_->forceRedraw();
    return true;
}

void HostWindow::OnWindowDestroyed() {
    // The desktop services were given the messenger of the controller's engine, so they go while
    // the controller still exists.
    desktop_.reset();
    viewController_.reset();
}

}  // namespace orvel::host::win32
