#pragma once

#include <QCoreApplication>
#include <coroutine>
#include <utility>

namespace orvel::data {

// Lets one coroutine wait until something happens. `notify` resumes the waiter from the event loop
// (never inside the notifier's call), so signal handlers may notify freely.
class Wakeup {
public:
    Wakeup() = default;
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void notify() {
        pending_ = true;
        if (auto handle = std::exchange(waiter_, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }

    // Awaits the next notification (or returns at once when one came since the last wait). Wake-ups
    // may be spurious: waiters check their condition in a loop.
    auto wait() {
        struct Awaiter {
            Wakeup& self;
            bool await_ready() const noexcept { return std::exchange(self.pending_, false); }
            void await_suspend(std::coroutine_handle<> handle) noexcept { self.waiter_ = handle; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool pending_ = false;
    std::coroutine_handle<> waiter_;
};

}  // namespace orvel::data
