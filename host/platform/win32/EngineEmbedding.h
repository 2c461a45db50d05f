#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/BinaryMessenger.h"

extern "C" {
// The plain registrar handle that a plug-in's exported registration function receives.
typedef struct OrvelPluginRegistrarHandle* OrvelPluginRegistrarRef;
}

// What the Windows host needs of the UI engine's embedding interface. The engine is a platform:
// its Windows build (the Qt one) implements these on a Windows build machine; this tree builds the
// host against the interface alone.
namespace orvel::host::win32 {

// The folder of the engine's assets ("data" beside the program) and the entry-point arguments.
struct EngineProject {
    std::wstring dataFolder;
    std::vector<std::string> arguments;
};

// The engine's view: a child window that draws the application.
class EngineView {
public:
    virtual ~EngineView() = default;
    virtual HWND windowHandle() const = 0;
};

class Plugin {
public:
    virtual ~Plugin() = default;
};

// What a plug-in gets from the engine: the messenger and the view.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual BinaryMessenger* messenger() = 0;
    // None while the engine runs without a view.
    virtual EngineView* view() = 0;
    // The registrar owns a plug-in once it is added.
    virtual void addPlugin(std::unique_ptr<Plugin> plugin) = 0;

    // The plain handle of a registrar, and back.
    OrvelPluginRegistrarRef handle() { return reinterpret_cast<OrvelPluginRegistrarRef>(this); }
    static PluginRegistrar* fromHandle(OrvelPluginRegistrarRef handle) {
        return reinterpret_cast<PluginRegistrar*>(handle);
    }
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual BinaryMessenger* messenger() = 0;
    virtual void reloadSystemFonts() = 0;
    // The registrar for the plug-in named `name`; none when the engine has none to give.
    virtual PluginRegistrar* registrarForPlugin(const std::string& name) = 0;
};

// The engine with its view, sized to the main window's client area.
class ViewController {
public:
    virtual ~ViewController() = default;
    // Either may be none when the engine or its view could not be made.
    virtual Engine* engine() = 0;
    virtual EngineView* view() = 0;
    // The engine's hook into the top-level window's messages: its result when it took the message.
    virtual std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                            LPARAM lparam) = 0;
    // Runs `callback` once, after the next frame is drawn.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    virtual void forceRedraw() = 0;
};

// Creates the view controller for a client area of `width` × `height` pixels and `project`.
using ViewControllerFactory =
    std::function<std::unique_ptr<ViewController>(int width, int height, const EngineProject& project)>;

}  // namespace orvel::host::win32
