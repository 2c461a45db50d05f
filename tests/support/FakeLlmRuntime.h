#pragma once

// For test programs that link orvel_ondevice.

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "data/realtime/Completer.h"
#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::test {

// A model runtime that answers every generation from a script and records what it was asked; with
// `hold`, generations wait for release().
class FakeLlmRuntime : public ondevice::LlmRuntime {
public:
    explicit FakeLlmRuntime(ondevice::GenerationResult answer = {}, bool loaded = true)
        : loaded(loaded), answer(std::move(answer)) {}

    bool loaded;
    ondevice::GenerationResult answer;
    std::optional<ondevice::OnDeviceError> failure;      // of every generation
    std::optional<ondevice::OnDeviceError> loadFailure;  // of every load
    bool hold = false;
    std::vector<ondevice::GenerationRequest> requests;
    QStringList loads;  // "<path> ctx <context length>"
    QStringList warmed;

    bool isLoaded() const override { return loaded; }
    QCoro::Task<> load(QString path, ondevice::PromptFormat, std::optional<QString>,
                       ondevice::LoadOptions options) override {
        loads.append(path + QStringLiteral(" ctx ") + QString::number(options.contextLength));
        if (loadFailure) throw *loadFailure;
        loaded = true;
        co_return;
    }
    QCoro::Task<> warm(QString prompt) override {
        warmed.append(prompt);
        co_return;
    }
    QCoro::Task<> free() override {
        loaded = false;
        co_return;
    }
    QCoro::Task<ondevice::GenerationResult> generate(ondevice::GenerationRequest request) override {
        requests.push_back(request);
        if (hold) {
            QCoro::Task<> waiting = released_.future();
            co_await std::move(waiting);
        }
        if (failure) throw *failure;
        ondevice::GenerationResult copy = answer;  // co_return moves from an lvalue, and the script answers again
        co_return copy;
    }
    // Lets the held generations go on (from the event loop); later ones are not held.
    void release() {
        hold = false;
        std::exchange(released_, {}).complete();
    }

private:
    data::Completer<void> released_;
};

}  // namespace orvel::test
