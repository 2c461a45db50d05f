#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "assistant/intents/IntentMap.h"
#include "core/async/Clock.h"
#include "core/providers/Providers.h"
#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::assistant {

enum class AiSource { device };

// One successful on-device parse.
struct ParsedIntent {
    Json intent;
    AiSource source = AiSource::device;
};

struct IntentParserConfig {
    std::shared_ptr<ondevice::LlmRuntime> runtime;
    QString systemPrompt;
    qint64 timeoutMs = 8000;
    int maxTokens = 160;
    QSet<QString> rejectedIntents{QStringLiteral("unsupported")};
    TimerFactory* timers = &systemTimers();
};

// The parser's settings over a runtime: the intent prompt, the JSON grammar's limits above.
IntentParserConfig intentParserConfig(std::shared_ptr<ondevice::LlmRuntime> runtime, TimerFactory* timers);

// Asks the model for the request's intent. Every failed outcome ("no_model", "too_long", "bad_shape",
// "bad_json", "timeout", "escalate" or the runtime's own code) fails with OnDeviceError "offline";
// errors of other kinds pass unchanged. The time limit runs from the call of generate; a generation
// that outlives it keeps running in the worker.
QCoro::Task<ParsedIntent> parseIntentOnDevice(IntentParserConfig config, QString text);

// Request text -> the intent map, or none when the device cannot settle it.
using IntentParser = std::function<QCoro::Task<std::optional<Json>>(QString text)>;

// The parser over the current runtime while on-device AI is on: none at once without a loaded model
// or with on-device AI off, none for every OnDeviceError; other errors are raised.
extern const Provider<IntentParser> intentParserProvider;

}  // namespace orvel::assistant
