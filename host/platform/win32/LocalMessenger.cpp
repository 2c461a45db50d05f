/*
 * Passes messages between two ends in one process through a task queue and a message-only window.
 * Each send or reply becomes a closure in tasks_, and the window message posted with it makes
 * procedure call runNext, which runs the oldest closure. The creating thread must pump its message
 * loop, or nothing is delivered. The queue and the handler maps have no lock, so use belongs on
 * that thread.
 */
#include "platform/win32/LocalMessenger.h"

#include <stdexcept>

namespace orvel::host::win32 {

namespace {

constexpr const wchar_t* kClassName = L"OrvelLocalMessenger";
constexpr UINT kRunTask = WM_APP + 1;

}  // namespace

// One side of the pair: setMessageHandler fills this side's map, while send looks in the other
// side's.
class LocalMessenger::End : public BinaryMessenger {
public:
    explicit End(LocalMessenger& owner) : owner_(owner) {}

    void connect(End* other) { other_ = other; }

    void send(const std::string& channel, const Bytes& message, BinaryReply reply) override {
        LocalMessenger& owner = owner_;
        End* other = other_;
        owner.post([&owner, other, channel, message, reply = std::move(reply)]() mutable {
            // The lookup happens on delivery, so a handler set after the send but before this task
            // runs still gets the message. Without one the sender gets an empty reply, which
            // MethodChannel treats as no handler.
            auto found = other->handlers_.find(channel);
            if (found == other->handlers_.end()) {
                if (reply) reply({});
                return;
            }
            // The handler may replace itself while it runs.
            BinaryMessageHandler handler = found->second;
            // The answer takes its own turn in the queue, so the sender's callback does not run
            // inside the handler.
            handler(message, [&owner, reply = std::move(reply)](const Bytes& answer) {
                if (reply) owner.post([reply, answer] { reply(answer); });
            });
        });
    }

    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
        if (handler)
            handlers_[channel] = std::move(handler);
        else
            handlers_.erase(channel);
    }

private:
    LocalMessenger& owner_;
    End* other_ = nullptr;
    std::map<std::string, BinaryMessageHandler> handlers_;
};

LocalMessenger::LocalMessenger() : app_(std::make_unique<End>(*this)), host_(std::make_unique<End>(*this)) {
    app_->connect(host_.get());
    host_->connect(app_.get());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &LocalMessenger::procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);  // Registered by an earlier messenger: the same class.
    // The last argument carries this object to WM_NCCREATE, where procedure stores it in the
    // window's user data.
    queue_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
    if (queue_ == nullptr) throw std::runtime_error("the messenger's queue window cannot be created");
}

LocalMessenger::~LocalMessenger() {
    // With the user data cleared, procedure no longer reaches this object while the window is
    // destroyed; closures still in tasks_ are dropped without being run.
    SetWindowLongPtrW(queue_, GWLP_USERDATA, 0);
    DestroyWindow(queue_);
}

BinaryMessenger* LocalMessenger::appSide() { return app_.get(); }

BinaryMessenger* LocalMessenger::hostSide() { return host_.get(); }

void LocalMessenger::post(std::function<void()> task) {
    tasks_.push_back(std::move(task));
    PostMessageW(queue_, kRunTask, 0, 0);
}

void LocalMessenger::runNext() {
    if (tasks_.empty()) return;
    // Taken off the queue before it runs, so a task that posts more work or pumps messages itself
    // cannot be started twice.
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
}

LRESULT CALLBACK LocalMessenger::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kRunTask) {
        if (auto* self = reinterpret_cast<LocalMessenger*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->runNext();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace orvel::host::win32
