#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/EngineEmbedding.h"
#include "platform/win32/LocalMessenger.h"

namespace orvel::host::win32::test {

// A view that is a plain child window.
class ChildWindowView : public EngineView {
public:
    ChildWindowView();
    ~ChildWindowView() override;
    HWND windowHandle() const override { return window_; }

private:
    HWND window_ = nullptr;
};

// A registrar over a messenger and a view; it keeps the plug-ins it is given.
class TestRegistrar : public PluginRegistrar {
public:
    TestRegistrar(BinaryMessenger* messenger, EngineView* view) : messenger_(messenger), view_(view) {}
    BinaryMessenger* messenger() override { return messenger_; }
    EngineView* view() override { return view_; }
    void addPlugin(std::unique_ptr<Plugin> plugin) override { plugins_.push_back(std::move(plugin)); }
    std::size_t pluginCount() const { return plugins_.size(); }

private:
    BinaryMessenger* messenger_;
    EngineView* view_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

// The engine the tests embed: a local messenger whose application end the test holds, a child
// window as its view, and a "frame" drawn whenever a redraw is forced.
class ChildWindowEngine : public Engine {
public:
    explicit ChildWindowEngine(EngineView* view) : view_(view) {}
    BinaryMessenger* messenger() override { return messenger_.hostSide(); }
    BinaryMessenger* appSide() { return messenger_.appSide(); }
    void reloadSystemFonts() override { ++fontReloads; }
    PluginRegistrar* registrarForPlugin(const std::string& name) override;

    int fontReloads = 0;
    std::vector<std::string> registrarNames;

private:
    EngineView* view_;
    LocalMessenger messenger_;
    std::map<std::string, std::unique_ptr<TestRegistrar>> registrars_;
};

// What the tests observe of the view controllers the host made.
struct EngineRecord {
    int width = 0;
    int height = 0;
    EngineProject project;
    ChildWindowEngine* engine = nullptr;
    HWND view = nullptr;
    std::vector<UINT> hookedMessages;
    // The hook takes this message with result 7.
    UINT consumed = 0;
    // Runs once, after the next frame's callback, inside the message loop.
    std::function<void()> afterFrame;
};

class ChildWindowViewController : public ViewController {
public:
    enum class Fault { None, NoEngine, NoView };

    ChildWindowViewController(Fault fault, EngineRecord& record);
    ~ChildWindowViewController() override;

    Engine* engine() override { return engine_.get(); }
    EngineView* view() override { return view_.get(); }
    std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    void setNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }
    void forceRedraw() override;

private:
    static LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void drawFrame();

    EngineRecord& record_;
    std::unique_ptr<ChildWindowView> view_;
    std::unique_ptr<ChildWindowEngine> engine_;
    HWND frames_ = nullptr;
    std::function<void()> nextFrame_;
};

// A factory of such controllers that records into `record`.
ViewControllerFactory childWindowEngineFactory(
    EngineRecord& record, ChildWindowViewController::Fault fault = ChildWindowViewController::Fault::None);

}  // namespace orvel::host::win32::test
