#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "calls/secretary/SecretaryDialog.h"

namespace orvel::calls {

// What the receptionist passes on to the callee after a call that was not taken.
struct SecretaryCard {
    QString callId;
    QString conversationId;
    QString fromUserId;
    QDateTime at;
    QString callerName;
    QString topic;
    SecretaryUrgency urgency = SecretaryUrgency::unknown;
    QString callback;
    bool leftMessage = false;
    QStringList transcript;

    friend bool operator==(const SecretaryCard&, const SecretaryCard&) = default;
};

// The card of a finished (or stopped) conversation; the words themselves only when the callee asked
// for them and the caller left a message.
SecretaryCard buildSecretaryCard(const SecretaryDialog& dialog, const QString& callId, const QString& conversationId,
                                 const QString& myUserId, const QDateTime& now);

// {"t": "secretary_card", "v": 1, ...}; empty texts and an empty transcript are left out.
nlohmann::ordered_json secretaryCardToJson(const SecretaryCard& card);
// Texts are cut to their limits and a transcript to 12 lines; throws CallFormatError for a payload
// that is no card or lacks its ids, CallTypeError for a transcript that is not a list.
SecretaryCard parseSecretaryCard(const nlohmann::ordered_json& map, const QDateTime& now);

// The chat message that carries the card, in the app language.
QString secretaryCardText(const SecretaryCard& card);
// "срочно", "не срочно", "срочность не сказал(а)".
QString urgencyText(SecretaryUrgency urgency);

}  // namespace orvel::calls
