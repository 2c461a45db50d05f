/*
 * Stands in for the stored onboarding settings and the push permission, so a test can stop an
 * asynchronous call halfway and look at the state in between. A settings write changes its field
 * and logs its start, then waits on the fake's gate, and logs its end once it is through. Gates
 * start open, so calls run straight on unless the test sets open to false first and later calls
 * release.
 */
#pragma once

#include <QCoroTask>
#include <QStringList>
#include <coroutine>
#include <optional>
#include <stdexcept>
#include <vector>

#include "shell/onboarding/OnboardingSettings.h"
#include "shell/onboarding/PushPermissionAccess.h"

namespace orvel::test {

// A latch a fake's write waits on until the test opens it.
class Gate {
public:
    bool open = true;
    void release() {
        open = true;
        // The list is moved out before anything resumes, because a resumed coroutine may close the
        // gate and wait again. Its handle then lands in the emptied list, not in the one being
        // walked.
        auto waiting = std::move(waiters_);
        waiters_.clear();
        for (auto handle : waiting) handle.resume();
    }
    int waiting() const { return static_cast<int>(waiters_.size()); }
    auto pass() {
        struct Awaiter {
            Gate* gate;
            bool await_ready() const noexcept { return gate->open; }
            void await_suspend(std::coroutine_handle<> handle) { gate->waiters_.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    std::vector<std::coroutine_handle<>> waiters_;
};

// Onboarding settings in memory: records each write as it starts and as it completes.
class FakeOnboardingSettings : public shell::OnboardingSettings {
public:
    std::optional<bool> crash;
    bool onboarded = false;
    QStringList log;
    Gate gate;
    bool failCrashWrite = false;

    bool crashReports() const override { return crash.value_or(false); }
    QCoro::Task<> setCrashReports(bool on) override {
        log << QStringLiteral("crash_reports=%1 begins").arg(on);
        crash = on;
        co_await gate.pass();
        // The failure comes after the wait, so crash already holds the new value and the log has a
        // start without an end.
        if (failCrashWrite) throw std::runtime_error("disk full");
        log << QStringLiteral("crash_reports done");
    }
    QCoro::Task<> markOnboarded() override {
        log << QStringLiteral("onboarded begins");
        onboarded = true;
        co_await gate.pass();
        log << QStringLiteral("onboarded done");
    }
};

// A push permission that answers what the test set, when the test lets it.
class FakePushAccess : public shell::PushPermissionAccess {
public:
    shell::PushRowState::Value current = shell::PushRowState::NotNeeded;
    shell::PushRowState::Value afterRequest = shell::PushRowState::On;
    Gate gate;
    // Counted on entry, while answers counts after the gate and includes status calls: one request
    // held at a closed gate gives requests 1, answers 0.
    int requests = 0;
    int answers = 0;

    QCoro::Task<shell::PushRowState::Value> status() override {
        co_await gate.pass();
        ++answers;
        co_return current;
    }
    QCoro::Task<shell::PushRowState::Value> request() override {
        ++requests;
        co_await gate.pass();
        ++answers;
        co_return afterRequest;
    }
};

}  // namespace orvel::test
