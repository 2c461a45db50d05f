#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <coroutine>
#include <exception>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "core/async/Spawn.h"
#include "core/providers/Providers.h"

namespace orvel::test {

// Records what escapes to the uncaught-error handler while a test runs.
class ProvidersTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUncaughtErrorHandler(
            [this](std::exception_ptr error, const QString&) { escaped.push_back(describeError(error)); });
    }
    void TearDown() override { setUncaughtErrorHandler({}); }

    // Lets deferred work (auto-dispose checks, queued resumptions) run.
    static void drainEvents() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    QStringList log;
    QStringList escaped;
};

// A hand-opened gate that coroutines await; each await gets the value given to open() (or the failure).
template <class T>
class Gate {
public:
    struct Awaiter {
        Gate& gate;
        bool await_ready() const { return gate.value_.has_value() || gate.error_; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiters_.push_back(handle); }
        T await_resume() {
            if (gate.error_) std::rethrow_exception(gate.error_);
            return *gate.value_;
        }
    };
    Awaiter operator co_await() { return Awaiter{*this}; }

    void open(T value) {
        value_ = std::move(value);
        resumeAll();
    }
    void fail(std::exception_ptr error) {
        error_ = std::move(error);
        resumeAll();
    }
    std::size_t waiting() const { return waiters_.size(); }

private:
    void resumeAll() {
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (auto handle : waiters) handle.resume();
    }
    std::optional<T> value_;
    std::exception_ptr error_;
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace orvel::test
