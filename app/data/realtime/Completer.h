#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace orvel::data {

// A result that is set once and awaited by any number of coroutines. Copies share one state.
// Waiters resume from the event loop, never inside complete() or fail(), so callers may settle a
// completer in the middle of their own bookkeeping.
template <class T>
class Completer {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    Completer() : state_(std::make_shared<State>()) {}

    bool isCompleted() const { return state_->value || state_->error; }

    template <class U = T>
    requires(!std::is_void_v<U>) bool complete(U value) {
        if (isCompleted()) return false;
        state_->value.emplace(std::move(value));
        wake();
        return true;
    }
    template <class U = T>
    requires std::is_void_v<U>
    bool complete() {
        if (isCompleted()) return false;
        state_->value.emplace();
        wake();
        return true;
    }
    template <class E>
    bool fail(E error) {
        return failWith(std::make_exception_ptr(std::move(error)));
    }
    bool failWith(std::exception_ptr error) {
        if (isCompleted()) return false;
        state_->error = std::move(error);
        wake();
        return true;
    }

    // Waits for the result (the failure is rethrown).
    QCoro::Task<T> future() const {
        auto state = state_;
        Awaiter awaiter{state.get()};  // named (GCC 12: core/async/Spawn.cpp)
        co_await awaiter;
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) {
            T copy = *state->value;  // QCoro 0.8 moves from an lvalue given to co_return
            co_return copy;
        }
    }

    friend bool operator==(const Completer& a, const Completer& b) { return a.state_ == b.state_; }

private:
    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    // Holds a plain pointer: the awaiting frame keeps the state alive.
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->value || state->error; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    void wake() {
        for (auto handle : std::exchange(state_->waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> state_;
};

}  // namespace orvel::data
