#include "chats/scam/ScamCheck.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/async/Spawn.h"
#include "core/settings/SettingsStore.h"
#include "data/realtime/Completer.h"
#include "ondevice/runtime/JsonGrammar.h"

namespace orvel::chats {

namespace {

const QString kSystemPrompt = QStringLiteral(
    "Ты — Orvel. Проверь входящее сообщение на мошенничество по тексту и данным отправителя. Ответь JSON с "
    "полями verdict (fraud|suspicious|normal), scheme (код схемы или null), signals (список). Только JSON.");
constexpr qsizetype kMaxTextLength = 1500;

// Settles `answer` with the generation's result, or none when the runtime fails; a time-out may have
// settled it first.
QCoro::Task<> runGeneration(Completer<std::optional<GenerationResult>> answer, std::shared_ptr<LlmRuntime> runtime,
                            GenerationRequest request) {
    try {
        GenerationResult r = co_await runtime->generate(std::move(request));
        answer.complete(std::move(r));
    } catch (const OnDeviceError&) {
        answer.complete(std::nullopt);
    }
}

}  // namespace

std::optional<FraudLevel> parseModelVerdict(const QString& answer) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue verdict = doc.object().value(QStringLiteral("verdict"));
    for (FraudLevel level : {FraudLevel::fraud, FraudLevel::suspicious, FraudLevel::normal})
        if (verdict == QJsonValue(fraudLevelName(level))) return level;
    return std::nullopt;
}

QCoro::Task<std::optional<FraudLevel>> askModelVerdict(std::shared_ptr<LlmRuntime> runtime, QString text,
                                                       SenderContext sender, TimerFactory& timers,
                                                       qint64 timeLimitMs, int answerLimit) {
    if (text.size() > kMaxTextLength) text.truncate(kMaxTextLength);
    nlohmann::ordered_json user;
    user["sender"] = sender.toJson();
    user["text"] = text.toStdString();
    const std::string userText = user.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    GenerationRequest request{kSystemPrompt, QString::fromStdString(userText), jsonObjectGrammar(), answerLimit};

    // The first of the generation and the time-out settles the answer.
    Completer<std::optional<GenerationResult>> answer;
    const std::unique_ptr<TimerHandle> deadline =
        timers.singleShot(timeLimitMs, [answer]() mutable { answer.complete(std::nullopt); });
    // The generation keeps its place in the runtime's queue even after a time-out.
    spawn(runGeneration(answer, std::move(runtime), std::move(request)), QStringLiteral("chats.scam"));
    QCoro::Task<std::optional<GenerationResult>> waiting = answer.future();
    const std::optional<GenerationResult> result = co_await std::move(waiting);
    if (!result || result->limitReached) co_return std::nullopt;
    co_return parseModelVerdict(result->text);
}

ScamCheckConfig scamCheckConfig(bool onDeviceAi, std::shared_ptr<LlmRuntime> runtime, TimerFactory& timers) {
    ScamCheckConfig config;
    if (onDeviceAi) config.runtime = std::move(runtime);
    config.timers = &timers;
    return config;
}

ScamCheckConfig scamCheckConfig(const SettingsStore& settings, std::shared_ptr<LlmRuntime> runtime,
                                TimerFactory& timers) {
    return scamCheckConfig(settings.onDeviceAiEnabled(), std::move(runtime), timers);
}

QCoro::Task<FraudVerdict> checkMessage(ScamCheckConfig config, QString text, SenderContext sender) {
    FraudVerdict v = checkMessageRules(config.rules, text, sender);
    const bool ask = v.level != FraudLevel::fraud && !sender.verifiedBusiness &&
                     (!sender.inContacts || !v.reasons.isEmpty()) && config.runtime && config.runtime->isLoaded();
    if (!ask) co_return v;
    const auto m = co_await askModelVerdict(config.runtime, text, sender, *config.timers, config.modelTimeLimitMs,
                                            config.modelAnswerLimit);
    if (!m || *m <= v.level) co_return v;
    v.level = *m;
    if (v.explanations.isEmpty())
        v.explanations << QStringLiteral("помощник на компьютере считает сообщение подозрительным");
    v.model = true;
    co_return v;
}

}  // namespace orvel::chats
