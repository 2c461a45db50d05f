/*
 * Asks the on-device model for the intent of a request, under a time limit, and checks the answer.
 * parseIntentOnDevice races the generation against a timer over one shared completer, then passes
 * the text through parseIntentJson. Its failures share one error code, which parseWith turns into
 * an empty result for users of intentParserProvider.
 */
#include "assistant/intents/IntentParser.h"

#include "account/settings/AssistantSwitches.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "data/realtime/Completer.h"
#include "ondevice/intent/IntentPrompt.h"
#include "ondevice/runtime/JsonGrammar.h"

namespace orvel::assistant {

using ondevice::GenerationRequest;
using ondevice::GenerationResult;
using ondevice::intentSystemPrompt;
using ondevice::jsonObjectGrammar;
using ondevice::LlmRuntime;
using ondevice::llmRuntimeProvider;
using ondevice::OnDeviceError;

namespace {

// The parse's own time limit passed before the model answered.
struct ParseTimeout {};

// The code stays "offline" whatever went wrong; the specific outcome, such as "timeout", appears
// just inside the message.
OnDeviceError offline(const QString& outcome) {
    return OnDeviceError(QStringLiteral("offline"),
                         QStringLiteral("на телефоне не вышло (") + outcome + QStringLiteral("), сервер недоступен"));
}

// Settles `answer` with the generation, unless the time limit settled it first.
QCoro::Task<> runGeneration(data::Completer<GenerationResult> answer, std::shared_ptr<LlmRuntime> runtime,
                            GenerationRequest request) {
    // Failures go into the completer, where the waiting parse rethrows them; otherwise it would
    // learn of them only as a timeout.
    try {
        GenerationResult result = co_await runtime->generate(std::move(request));
        answer.complete(std::move(result));
    } catch (...) {
        answer.failWith(std::current_exception());
    }
}

QCoro::Task<std::optional<Json>> parseWith(IntentParserConfig config, QString text) {
    // Tested here as well, so the ordinary case of no loaded model needs no exception.
    if (!config.runtime || !config.runtime->isLoaded()) co_return std::nullopt;
    try {
        ParsedIntent parsed = co_await parseIntentOnDevice(std::move(config), std::move(text));
        co_return std::move(parsed.intent);
    } catch (const OnDeviceError&) {
        co_return std::nullopt;
    }
}

// Whether on-device AI is on; a provider of its own so other switches do not rebuild the parser.
const Provider<bool> onDeviceAiOnProvider(QStringLiteral("onDeviceAiOnProvider"), [](Ref& ref) {
    return ref.watch(account::assistantSwitchesProvider).onDeviceAi;
});

}  // namespace

IntentParserConfig intentParserConfig(std::shared_ptr<LlmRuntime> runtime, TimerFactory* timers) {
    IntentParserConfig config;
    config.runtime = std::move(runtime);
    config.systemPrompt = intentSystemPrompt();
    // A null factory falls back to the system timers, because the parse uses this pointer
    // unchecked.
    config.timers = timers ? timers : &systemTimers();
    return config;
}

QCoro::Task<ParsedIntent> parseIntentOnDevice(IntentParserConfig config, QString text) {
    if (!config.runtime || !config.runtime->isLoaded()) throw offline(QStringLiteral("no_model"));
    GenerationRequest request{config.systemPrompt, std::move(text), jsonObjectGrammar(), config.maxTokens};

    // Copies of the completer share one state, so the timer and the generation settle the same
    // answer and the first to finish decides the outcome.
    data::Completer<GenerationResult> answer;
    const std::unique_ptr<TimerHandle> deadline =
        config.timers->singleShot(config.timeoutMs, [answer]() mutable { answer.fail(ParseTimeout{}); });
    spawn(runGeneration(answer, config.runtime, std::move(request)), QStringLiteral("assistant.intent"));

    GenerationResult result;
    try {
        QCoro::Task<GenerationResult> waiting = answer.future();
        result = co_await std::move(waiting);
    } catch (const ParseTimeout&) {
        throw offline(QStringLiteral("timeout"));
    } catch (const OnDeviceError& e) {
        throw offline(e.code());
    }
    // Checked before parsing, so an answer that hit the token limit is reported as "too_long" even
    // if its text is also broken JSON.
    if (result.limitReached) throw offline(QStringLiteral("too_long"));
    std::optional<Json> intent;
    try {
        intent = parseIntentJson(result.text);
    } catch (const IntentJsonError&) {
        throw offline(QStringLiteral("bad_json"));
    }
    if (!intent) throw offline(QStringLiteral("bad_shape"));
    // A well-formed answer can still be turned down: with the default set, the intent
    // "unsupported" ends as "escalate".
    if (config.rejectedIntents.contains(intentNameOf(*intent).value_or(QString())))
        throw offline(QStringLiteral("escalate"));
    co_return ParsedIntent{std::move(*intent), AiSource::device};
}

const Provider<IntentParser> intentParserProvider(QStringLiteral("intentParserProvider"), [](Ref& ref) -> IntentParser {
    std::shared_ptr<LlmRuntime> runtime = ref.watch(llmRuntimeProvider);
    const bool onDevice = ref.watch(onDeviceAiOnProvider);
    TimerFactory* timers = ref.watch(timersProvider);
    // This exit comes after all three watches, so switching on-device AI back on rebuilds the
    // provider and brings the real parser back.
    if (!onDevice) return [](QString) -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; };
    IntentParserConfig config = intentParserConfig(std::move(runtime), timers);
    // Each call passes a copy of the settings into the coroutine, so one parser can serve many
    // requests, and a running parse does not depend on this lambda staying alive.
    return [config](QString text) { return parseWith(config, std::move(text)); };
});

}  // namespace orvel::assistant
