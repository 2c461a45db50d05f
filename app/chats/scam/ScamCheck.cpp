#include "chats/scam/ScamCheck.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThreadPool>
#include <coroutine>
#include <exception>

#include "core/async/Spawn.h"
#include "core/async/WorkerThreads.h"
#include "core/settings/SettingsStore.h"
#include "data/realtime/Completer.h"
#include "ondevice/runtime/JsonGrammar.h"

namespace orvel::chats {

using ondevice::GenerationRequest;
using ondevice::GenerationResult;
using ondevice::jsonObjectGrammar;
using ondevice::LlmRuntime;
using ondevice::OnDeviceError;

namespace {

const QString kSystemPrompt = QStringLiteral(
    "Ты — Orvel. Проверь входящее сообщение на мошенничество по тексту и данным отправителя. Ответь JSON с "
    "полями verdict (fraud|suspicious|normal), scheme (код схемы или null), signals (список). Только JSON.");
constexpr qsizetype kMaxTextLength = 1500;

// One thread, so rule checks end in the order they were asked. It lives to the end of the process;
// the application waits for its last check before it goes.
QThreadPool& ruleThread() {
    static QThreadPool& pool = workerthreads::lastingPool(1);
    return pool;
}

// Where a check resumes: one object per asking thread, living on that thread.
QObject* homeContext() {
    thread_local QObject* context = new QObject;
    return context;
}

// Checks the text on the rule thread and resumes the awaiting coroutine on its own thread, always
// through its event loop.
struct RuleRun {
    ScamRuleConfig rules;
    QString text;
    SenderContext sender;
    std::optional<FraudVerdict> verdict;
    std::exception_ptr failure;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        QObject* home = homeContext();
        ruleThread().start([this, awaiting, home] {
            try {
                verdict = checkMessageRules(rules, text, sender);
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                home, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        });
    }
    FraudVerdict await_resume() {
        if (failure) std::rethrow_exception(failure);
        return std::move(*verdict);
    }
};

// Settles `answer` with the generation's result, or none when the runtime fails; a time-out may have
// settled it first.
QCoro::Task<> runGeneration(data::Completer<std::optional<GenerationResult>> answer,
                            std::shared_ptr<LlmRuntime> runtime, GenerationRequest request) {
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
                                                       SenderContext sender, TimerFactory& timers, qint64 timeLimitMs,
                                                       int answerLimit) {
    if (text.size() > kMaxTextLength) text.truncate(kMaxTextLength);
    nlohmann::ordered_json user;
    user["sender"] = sender.toJson();
    user["text"] = text.toStdString();
    const std::string userText = user.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    GenerationRequest request{kSystemPrompt, QString::fromStdString(userText), jsonObjectGrammar(), answerLimit};

    // The first of the generation and the time-out settles the answer.
    data::Completer<std::optional<GenerationResult>> answer;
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

QCoro::Task<FraudVerdict> checkMessageRulesInBackground(ScamRuleConfig rules, QString text, SenderContext sender) {
    // In flight from here until the verdict is back on this thread.
    workerthreads::started();
    struct InFlight {
        ~InFlight() { workerthreads::ended(); }
    } inFlight;
    RuleRun run{rules, std::move(text), sender, std::nullopt, nullptr};
    FraudVerdict v = co_await run;
    co_return v;
}

QCoro::Task<FraudVerdict> withModelOpinion(ScamCheckConfig config, QString text, SenderContext sender, FraudVerdict v) {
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
