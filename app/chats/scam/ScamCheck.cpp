#include "chats/scam/ScamCheck.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <coroutine>

#include "foundation/async/Spawn.h"
#include "foundation/settings/SettingsStore.h"

namespace orvel::chats {

namespace {

const QString kSystemPrompt = QStringLiteral(
    "Ты — Orvel. Проверь входящее сообщение на мошенничество по тексту и данным отправителя. Ответь JSON с "
    "полями verdict (fraud|suspicious|normal), scheme (код схемы или null), signals (список). Только JSON.");
constexpr qsizetype kMaxTextLength = 1500;

// The first of a generation and a time-out: whoever finishes first settles it, the other is ignored.
struct AnswerRace {
    bool settled = false;
    std::optional<GenerationResult> result;
    std::coroutine_handle<> waiter;
    std::unique_ptr<TimerHandle> timer;

    void settle(std::optional<GenerationResult> r) {
        if (settled) return;
        settled = true;
        result = std::move(r);
        if (timer) timer->cancel();
        if (auto h = std::exchange(waiter, {})) {
            // Resume from the event loop, never from inside the timer or the runtime's own frame.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        }
    }

    struct Awaiter {
        std::shared_ptr<AnswerRace> race;
        bool await_ready() const { return race->settled; }
        void await_suspend(std::coroutine_handle<> h) { race->waiter = h; }
        std::optional<GenerationResult> await_resume() { return race->result; }
    };
};

QCoro::Task<> runGeneration(std::shared_ptr<AnswerRace> race, std::shared_ptr<LlmRuntime> runtime,
                            GenerationRequest request) {
    try {
        GenerationResult r = co_await runtime->generate(std::move(request));
        race->settle(std::move(r));
    } catch (const OnDeviceError&) {
        race->settle(std::nullopt);
    }
}

}  // namespace

const QString& jsonAnswerGrammar() {
    static const QString grammar = QStringLiteral(
        "root   ::= object\n"
        "value  ::= object | array | string | number | (\"true\" | \"false\" | \"null\") ws\n"
        "object ::= \"{\" ws ( string \":\" ws value (\",\" ws string \":\" ws value)* )? \"}\" ws\n"
        "array  ::= \"[\" ws ( value (\",\" ws value)* )? \"]\" ws\n"
        "string ::= \"\\\"\" ( [^\"\\\\\\x7F\\x00-\\x1F] | \"\\\\\" ([\"\\\\bfnrt] | \"u\" [0-9a-fA-F]{4}) )* \"\\\"\" ws\n"
        "number ::= (\"-\"? ([0-9] | [1-9] [0-9]{0,15})) (\".\" [0-9]+)? ([eE] [-+]? [0-9] [1-9]{0,15})? ws\n"
        "ws ::= | \" \" | \"\\n\" [ \\t]{0,20}\n");
    return grammar;
}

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
    GenerationRequest request{kSystemPrompt, QString::fromStdString(userText), jsonAnswerGrammar(), answerLimit};

    auto race = std::make_shared<AnswerRace>();
    std::weak_ptr<AnswerRace> weak = race;
    race->timer = timers.singleShot(timeLimitMs, [weak] {
        if (auto r = weak.lock()) r->settle(std::nullopt);
    });
    // The generation keeps its place in the runtime's queue even after a time-out.
    spawn(runGeneration(race, std::move(runtime), std::move(request)), QStringLiteral("chats.scam"));
    const std::optional<GenerationResult> result = co_await AnswerRace::Awaiter{race};
    if (!result || result->limitReached) co_return std::nullopt;
    co_return parseModelVerdict(result->text);
}

ScamCheckConfig scamCheckConfig(const SettingsStore& settings, std::shared_ptr<LlmRuntime> runtime,
                                TimerFactory& timers) {
    ScamCheckConfig config;
    if (settings.onDeviceAiEnabled()) config.runtime = std::move(runtime);
    config.timers = &timers;
    return config;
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
        v.explanations << QStringLiteral("помощник на телефоне считает сообщение подозрительным");
    v.model = true;
    co_return v;
}

}  // namespace orvel::chats
