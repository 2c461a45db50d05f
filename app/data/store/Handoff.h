#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <coroutine>
#include <memory>
#include <vector>

namespace orvel::data {

// Hands the current receiver (the chat repository of the latest build) from the provider that builds
// it to the client that delivers into it. Every build offers its receiver anew and withdraws it when
// disposed, so deliveries always reach the current one; while there is none they wait. Offering
// twice never fails.
template <class T>
class Handoff : public std::enable_shared_from_this<Handoff<T>> {
public:
    Handoff() : context_(std::make_unique<QObject>()) {}

    void offer(std::shared_ptr<T> value) {
        current_ = std::move(value);
        if (waiters_.empty()) return;
        std::weak_ptr<Handoff> weak = this->shared_from_this();
        // Waiters resume from the event loop, not inside the offering build.
        QMetaObject::invokeMethod(
            context_.get(),
            [weak] {
                if (auto self = weak.lock()) self->wake();
            },
            Qt::QueuedConnection);
    }
    // Forgets `value` when it is still the current one.
    void withdraw(const std::shared_ptr<T>& value) {
        if (current_ == value) current_.reset();
    }
    std::shared_ptr<T> current() const { return current_; }

    // The current receiver, or the next one offered.
    QCoro::Task<std::shared_ptr<T>> take() {
        std::shared_ptr<Handoff> keep = this->shared_from_this();
        while (!current_) {
            Waiter waiter{this};
            co_await waiter;
        }
        std::shared_ptr<T> current = current_;  // QCoro 0.8 moves from an lvalue given to co_return
        co_return current;
    }

private:
    struct Waiter {
        Handoff* owner;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { owner->waiters_.push_back(h); }
        void await_resume() const noexcept {}
    };
    void wake() {
        if (!current_) return;
        for (auto h : std::exchange(waiters_, {})) h.resume();
    }

    std::shared_ptr<T> current_;
    std::vector<std::coroutine_handle<>> waiters_;
    std::unique_ptr<QObject> context_;
};

}  // namespace orvel::data
