#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/text/AppStrings.h"
#include "data/realtime/Completer.h"
#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::assistant::test {

using Json = nlohmann::ordered_json;

inline Json json(const char* text) { return Json::parse(text); }

// Switches the app's text table for one test and back to Russian after it.
struct UseLanguage {
    explicit UseLanguage(const AppStrings& table) { AppStrings::setCurrent(table); }
    ~UseLanguage() { AppStrings::setCurrent(AppStrings::russian()); }
};

// A model runtime that answers from a script; with `hold` the answer waits for release().
class ScriptedRuntime : public LlmRuntime {
public:
    bool loaded = true;
    GenerationResult answer;
    std::optional<OnDeviceError> failure;
    bool hold = false;
    std::vector<GenerationRequest> requests;

    bool isLoaded() const override { return loaded; }
    QCoro::Task<> load(QString, PromptFormat, std::optional<QString>, LoadOptions) override { co_return; }
    QCoro::Task<> warm(QString) override { co_return; }
    QCoro::Task<> free() override { co_return; }
    QCoro::Task<GenerationResult> generate(GenerationRequest request) override {
        requests.push_back(request);
        if (hold) {
            QCoro::Task<> waiting = released_.future();
            co_await std::move(waiting);
        }
        if (failure) throw *failure;
        GenerationResult copy = answer;  // co_return moves from an lvalue
        co_return copy;
    }
    void release() { released_.complete(); }

private:
    Completer<void> released_;
};

}  // namespace orvel::assistant::test
