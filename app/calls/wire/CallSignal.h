#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvel::calls {

enum class CallKind { audio, video };

// "audio" or "video".
QString callKindWire(CallKind kind);
// "audio" → audio, "video" → video; anything else throws CallFormatError "call kind: <value>".
CallKind parseCallKind(const QString& text);

// The call-control message one user's app sends to another inside a hidden chat payload.
struct CallSignal {
    QString type;  // "invite", "cancel", "decline", "busy" or "secretary"
    QString callId;
    QString conversationId;
    std::optional<CallKind> kind;  // only "invite" carries it

    friend bool operator==(const CallSignal&, const CallSignal&) = default;
};

// {"t": "call", "type", "call_id", "conversation_id"[, "kind"]} in that order; "kind" only when set.
nlohmann::ordered_json callSignalToJson(const CallSignal& signal);
// Throws CallFormatError "not a call signal" unless "t" is "call" and "type" is one of the five;
// CallTypeError for ids that are not texts; CallFormatError for an unknown kind.
CallSignal parseCallSignal(const nlohmann::ordered_json& map);

// Whether a conversation id names a direct conversation ("dm:…").
inline bool isDirectConversation(const QString& conversationId) {
    return conversationId.startsWith(QLatin1String("dm:"));
}

}  // namespace orvel::calls
