#pragma once

#include <QString>
#include <QStringList>

#include "calls/secretary/SecretarySettings.h"

namespace orvel::calls {

// In this order; the wire names are "urgent", "normal" and "unknown".
enum class SecretaryUrgency { urgent, normal, unknown };
QString secretaryUrgencyName(SecretaryUrgency urgency);
SecretaryUrgency secretaryUrgencyFromName(const QString& name);

// The script's answer to one turn; hangUp: the conversation is over after this text.
struct SecretaryReply {
    QString text;
    bool hangUp = false;
    friend bool operator==(const SecretaryReply&, const SecretaryReply&) = default;
};

// The receptionist's script: greeting, who and why, urgency and call-back time, closing summary. It
// does no input or output; its texts are Russian whatever the app language is.
class SecretaryDialog {
public:
    enum class Step { topic, urgency, done };
    static constexpr int kTurnLimit = 6;
    static constexpr int kMaxUtterance = 500;

    SecretaryDialog(SecretarySettings settings, QString callerName);

    QString greeting() const;
    SecretaryReply onUtterance(const QString& raw);
    SecretaryReply onSilence();
    QString summary() const;

    const SecretarySettings& settings() const { return settings_; }
    const QString& callerName() const { return callerName_; }
    const QString& topic() const { return topic_; }
    const QString& callback() const { return callback_; }
    SecretaryUrgency urgency() const { return urgency_; }
    bool leftMessage() const { return leftMessage_; }
    const QStringList& utterances() const { return utterances_; }
    Step step() const { return step_; }

private:
    SecretaryReply finishDialog(const QString& text);
    QString question() const;

    SecretarySettings settings_;
    QString callerName_;
    Step step_ = Step::topic;
    int turns_ = 0;
    int silences_ = 0;
    QString topic_;
    QString callback_;
    SecretaryUrgency urgency_ = SecretaryUrgency::unknown;
    bool leftMessage_ = true;
    QStringList utterances_;
};

// The rules the script is built from, open for the card builder and the settings preview.
namespace secretary_rules {
// The first n - 1 characters and "…" when longer than n.
QString cutWithEllipsis(const QString& text, int n);
// True when the greeting already says the caller talks to an AI (whole words only).
bool mentionsAi(const QString& greeting);
bool isRobotQuestion(const QString& lower);
bool isRefusal(const QString& lower);
bool asksForCallback(const QString& lower);
// A call-back request with nothing else in it than when to call.
bool onlyAsksForCallback(const QString& lower);
SecretaryUrgency detectUrgency(const QString& lower);
SecretaryUrgency parseUrgencyAnswer(const QString& lower);
QString extractCallback(const QString& lower);
QString extractCallerName(const QString& text);
QString extractTopic(const QString& text);
}  // namespace secretary_rules

}  // namespace orvel::calls
