/*
 * Stands in for a real engine so that the host code can be tested without one. A controller owns a
 * view window, an engine and a message-only frame window, and reports what happens to it through a
 * shared EngineRecord. A redraw only posts a message to the frame window, so the frame is drawn
 * later, when the thread pumps its messages. The record is held by reference and must outlive the
 * factory and the controllers it makes.
 */
#include "ChildWindowEngine.h"

#include <stdexcept>

namespace orvel::host::win32::test {

namespace {

constexpr const wchar_t* kFrameClass = L"OrvelTestEngineFrames";
constexpr UINT kDrawFrame = WM_APP + 7;

}  // namespace

ChildWindowView::ChildWindowView() {
    // The parent is HWND_MESSAGE, so the view stays off the screen until it is given another
    // parent.
    window_ = CreateWindowExW(0, L"STATIC", L"engine view", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                              nullptr, nullptr);
    if (window_ == nullptr) throw std::runtime_error("the view window cannot be created");
}

ChildWindowView::~ChildWindowView() {
    // Windows destroys child windows with their parent, so the handle may already be gone here.
    if (IsWindow(window_)) DestroyWindow(window_);
}

PluginRegistrar* ChildWindowEngine::registrarForPlugin(const std::string& name) {
    registrarNames.push_back(name);
    auto& registrar = registrars_[name];
    if (!registrar) registrar = std::make_unique<TestRegistrar>(messenger(), view_);
    return registrar.get();
}

ChildWindowViewController::ChildWindowViewController(Fault fault, EngineRecord& record) : record_(record) {
    if (fault != Fault::NoView) view_ = std::make_unique<ChildWindowView>();
    if (fault != Fault::NoEngine) engine_ = std::make_unique<ChildWindowEngine>(view_.get());
    // Either pointer is null when the fault left that part out.
    record_.engine = engine_.get();
    record_.view = view_ ? view_->windowHandle() : nullptr;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &ChildWindowViewController::frameProcedure;
    windowClass.lpszClassName = kFrameClass;
    RegisterClassW(&windowClass);  // Registered by an earlier controller: the same class.
    frames_ = CreateWindowExW(0, kFrameClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, this);
}

ChildWindowViewController::~ChildWindowViewController() {
    record_.engine = nullptr;
    SetWindowLongPtrW(frames_, GWLP_USERDATA, 0);
    DestroyWindow(frames_);
}

std::optional<LRESULT> ChildWindowViewController::handleTopLevelWindowProc(HWND, UINT message, WPARAM, LPARAM) {
    record_.hookedMessages.push_back(message);
    if (record_.consumed != 0 && message == record_.consumed) return 7;
    return std::nullopt;
}

void ChildWindowViewController::forceRedraw() { PostMessageW(frames_, kDrawFrame, 0, 0); }

void ChildWindowViewController::drawFrame() {
    // The callback is moved out before it runs, so each one runs once, and one that it sets for
    // the next frame is not lost.
    std::function<void()> callback = std::move(nextFrame_);
    nextFrame_ = nullptr;
    if (callback) callback();
    std::function<void()> after = std::move(record_.afterFrame);
    record_.afterFrame = nullptr;
    if (after) after();
}

LRESULT CALLBACK ChildWindowViewController::frameProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kDrawFrame) {
        if (auto* self = reinterpret_cast<ChildWindowViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->drawFrame();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

ViewControllerFactory childWindowEngineFactory(EngineRecord& record, ChildWindowViewController::Fault fault) {
    // The size and project are recorded before the controller is built, so they are there even if
    // its constructor throws.
    return [&record, fault](int width, int height, const EngineProject& project) -> std::unique_ptr<ViewController> {
        record.width = width;
        record.height = height;
        record.project = project;
        return std::make_unique<ChildWindowViewController>(fault, record);
    };
}

}  // namespace orvel::host::win32::test
