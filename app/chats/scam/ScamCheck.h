#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "chats/scam/ScamRules.h"
#include "core/async/Clock.h"
#include "ondevice/runtime/LlmRuntime.h"

namespace orvel {
class SettingsStore;
}

namespace orvel::chats {

struct ScamCheckConfig {
    ScamRuleConfig rules;
    std::shared_ptr<ondevice::LlmRuntime> runtime;  // none while on-device AI is off
    qint64 modelTimeLimitMs = 3000;
    int modelAnswerLimit = 80;
    TimerFactory* timers = &systemTimers();
};

// The check configuration for the current settings: the runtime only while on-device AI is on.
ScamCheckConfig scamCheckConfig(const SettingsStore& settings, std::shared_ptr<ondevice::LlmRuntime> runtime,
                                TimerFactory& timers = systemTimers());
ScamCheckConfig scamCheckConfig(bool onDeviceAi, std::shared_ptr<ondevice::LlmRuntime> runtime, TimerFactory& timers);

// The rule verdict, worked out on the rule check's own thread; the task resumes on the thread that
// asked. Checks end in the order they were asked.
QCoro::Task<FraudVerdict> checkMessageRulesInBackground(ScamRuleConfig rules, QString text, SenderContext sender);

// The model's second opinion on a rule verdict: raised, never lowered, and asked only when it can
// change something.
QCoro::Task<FraudVerdict> withModelOpinion(ScamCheckConfig config, QString text, SenderContext sender,
                                           FraudVerdict rules);

// The model's level for the message, or none on a time-out, a runtime error, a cut or malformed answer.
QCoro::Task<std::optional<FraudLevel>> askModelVerdict(std::shared_ptr<ondevice::LlmRuntime> runtime, QString text,
                                                       SenderContext sender, TimerFactory& timers,
                                                       qint64 timeLimitMs = 3000, int answerLimit = 80);

std::optional<FraudLevel> parseModelVerdict(const QString& answer);

}  // namespace orvel::chats
