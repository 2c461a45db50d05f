#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QEventLoop>
#include <QFuture>
#include <QTimer>
#include <exception>
#include <optional>
#include <stdexcept>

namespace orvel::test {

// Runs the event loop until the task finishes and gives its result, rethrowing its failure
// (QCoro::waitFor does not pass failures on). Fails with std::runtime_error after `timeoutMs`.
template <typename T>
T waitFor(QCoro::Task<T> task, int timeoutMs = 10000) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto run = [&](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(t));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto runner = run(std::move(task));
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done) throw std::runtime_error("task did not finish in time");
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The same for a future; rethrows the failure it carries.
inline void waitFor(const QFuture<void>& future, int timeoutMs = 10000) {
    waitFor(qCoro(future).waitForFinished(), timeoutMs);
}

}  // namespace orvel::test
