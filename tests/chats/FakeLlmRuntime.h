#pragma once

#include <coroutine>
#include <optional>
#include <utility>
#include <vector>

#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::test {

// A runtime that answers from a script; a generation can be held open until released.
class FakeLlmRuntime : public LlmRuntime {
public:
    bool loaded = true;
    GenerationResult answer{R"({"verdict": "fraud"})", false};
    std::optional<OnDeviceError> failure;
    bool hold = false;
    std::vector<GenerationRequest> requests;

    bool isLoaded() const override { return loaded; }
    QCoro::Task<> load(QString, PromptFormat, std::optional<QString>, LoadOptions) override { co_return; }
    QCoro::Task<> warm(QString) override { co_return; }
    QCoro::Task<> free() override { co_return; }
    QCoro::Task<GenerationResult> generate(GenerationRequest request) override {
        requests.push_back(request);
        if (hold) co_await waitForRelease();
        if (failure) throw *failure;
        // A copy: QCoro moves from what co_return names, and the script answers every request.
        GenerationResult reply = answer;
        co_return reply;
    }
    void release() {
        hold = false;
        if (auto h = std::exchange(waiter_, {})) h.resume();
    }

private:
    struct Release {
        FakeLlmRuntime* self;
        bool await_ready() const { return !self->hold; }
        void await_suspend(std::coroutine_handle<> h) { self->waiter_ = h; }
        void await_resume() {}
    };
    Release waitForRelease() { return {this}; }
    std::coroutine_handle<> waiter_;
};

}  // namespace orvel::test
