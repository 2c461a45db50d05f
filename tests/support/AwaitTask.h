#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "support/FakeTime.h"

namespace orvel::test {

// A task started by a test, watched until it ends.
template <typename T>
class Watched {
public:
    explicit Watched(QCoro::Task<T> task) : state_(std::make_shared<State>()) { run(std::move(task), state_); }

    bool done() const { return state_->done; }
    bool failed() const { return state_->done && state_->error; }
    // The result, or the task's failure rethrown; throws std::runtime_error when it has not ended.
    T get() const {
        if (!state_->done) throw std::runtime_error("task has not finished");
        if (state_->error) std::rethrow_exception(state_->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
    }

private:
    struct Empty {};
    struct State {
        bool done = false;
        std::exception_ptr error;
        std::optional<std::conditional_t<std::is_void_v<T>, Empty, T>> value;
    };
    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->value.emplace();
            } else {
                state->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }
    std::shared_ptr<State> state_;
};

// Runs the event loop until the task ends (at most `timeoutMs` real time) and gives its result.
template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    Watched<T> watched(std::move(task));
    spinUntil([&] { return watched.done(); }, timeoutMs);
    return watched.get();
}

// The same under the name other suites use; rethrows the task's failure (QCoro::waitFor does not).
template <typename T>
T waitFor(QCoro::Task<T> task, int timeoutMs = 10000) {
    return awaitTask(std::move(task), timeoutMs);
}

// The same for a future; rethrows the failure it carries.
inline void waitFor(const QFuture<void>& future, int timeoutMs = 10000) {
    awaitTask(qCoro(future).waitForFinished(), timeoutMs);
}

}  // namespace orvel::test
