#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/errors/CodedError.h"
#include "core/providers/Providers.h"

namespace orvel::ondevice {

// A failure of the on-device model runtime: "OnDeviceError(code)" or "OnDeviceError(code: message)".
class OnDeviceError : public CodedError {
public:
    OnDeviceError(QString code, QString message = {})
        : CodedError("OnDeviceError", std::move(code), std::move(message)) {}
};

// The chat template a model expects; a manifest entry's "format" selects it.
enum class PromptFormat { chatmlNoThink, gemma };

struct LoadOptions {
    int contextLength = 1024;  // tokens
    int batchSize = 512;       // tokens
};

struct GenerationRequest {
    QString systemPrompt;
    QString userText;
    std::optional<QString> grammar;  // GBNF with a start rule "root"; none = free text
    int maxTokens = 0;
};

struct GenerationResult {
    QString text;
    bool limitReached = false;  // stopped because maxTokens tokens were produced
};

// The on-device language model as the rest of the application sees it. One generation at a time.
class LlmRuntime {
public:
    virtual ~LlmRuntime() = default;
    virtual bool isLoaded() const = 0;
    // Completes when the model is loaded; fails with OnDeviceError.
    virtual QCoro::Task<> load(QString modelPath, PromptFormat format, std::optional<QString> adapterPath,
                               LoadOptions options) = 0;
    // Completes when the state after the system prompt's prefix is saved; fails with OnDeviceError.
    virtual QCoro::Task<> warm(QString systemPrompt) = 0;
    // Fails with OnDeviceError.
    virtual QCoro::Task<GenerationResult> generate(GenerationRequest request) = 0;
    // Completes when everything is released.
    virtual QCoro::Task<> free() = 0;

    // Told when the runtime gives its model up by itself (a worker that keeps failing); the model
    // stays unloaded until the next load.
    void setGiveUpHandler(std::function<void(const OnDeviceError&)> handler) { giveUp_ = std::move(handler); }

protected:
    void reportGiveUp(const OnDeviceError& error) {
        if (giveUp_) giveUp_(error);
    }

private:
    std::function<void(const OnDeviceError&)> giveUp_;
};

// The runtime where no model can run: never loaded, every generation fails with "unsupported".
class UnsupportedRuntime : public LlmRuntime {
public:
    bool isLoaded() const override { return false; }
    QCoro::Task<> load(QString modelPath, PromptFormat format, std::optional<QString> adapterPath,
                       LoadOptions options) override;
    QCoro::Task<> warm(QString) override { co_return; }
    QCoro::Task<GenerationResult> generate(GenerationRequest request) override;
    QCoro::Task<> free() override { co_return; }
};

// The application's runtime, kept for the life of the container; always a runtime, never null: the
// worker client when llama.cpp lies beside the program, else the unsupported runtime.
// Tests and the scam check's callers replace it with an override.
extern const Provider<std::shared_ptr<LlmRuntime>> llmRuntimeProvider;

}  // namespace orvel::ondevice
