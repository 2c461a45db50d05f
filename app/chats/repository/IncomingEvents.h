#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "data/net/SafeId.h"
#include "data/transport/Envelopes.h"

namespace orvel::chats {

// A call signal or receptionist card from another user; published, never stored.
struct IncomingSignal {
    QString conversationId;
    nlohmann::ordered_json signal;
    QString senderUserId;
    friend bool operator==(const IncomingSignal&, const IncomingSignal&) = default;
};

// A privacy event of the server, applied to stored messages and then published.
struct PrivacyEvent {
    QString op;  // "delete", "chat_timer", "viewed", "screenshot" or "recording"
    QString conversationId;
    QStringList clientMessageIds;
    friend bool operator==(const PrivacyEvent&, const PrivacyEvent&) = default;
};

// Whether an id may name a message in a privacy event ("^[A-Za-z0-9_-]{1,64}$").
inline bool isPrivacyMessageId(const QString& id) { return data::isSafeId(id); }

// The event of a system envelope from "system:privacy"; none for other envelopes and unreadable
// or unknown ones. Throws MalformedEnvelopeError when "client_msg_ids" is present but not a list or
// "by" is present but not a text (such an envelope is not acknowledged).
std::optional<PrivacyEvent> parsePrivacyEvent(const data::DeliveredEnvelope& envelope);

// The text and chat title of a system message: its "text" (at most the first 500 characters,
// never cut inside a surrogate pair) when not blank, and "Брони" for "sys:bookings", else "Orvel".
std::optional<std::pair<QString, QString>> systemChatOf(const data::DeliveredEnvelope& envelope);

// The chats that only system deliveries may write into: "orvel" and every "sys:" conversation.
bool isSystemConversation(const QString& conversationId);

}  // namespace orvel::chats
