/*
 * Converts the receptionist's card between its forms: from a dialog, to and from JSON, and into
 * chat text. Writing leaves out empty fields, and reading fills them with defaults, so the two
 * sides fit together. Reading is strict about the card's type, ids and transcript shape and
 * lenient about the rest.
 */
#include "calls/secretary/SecretaryCard.h"

#include "calls/secretary/SecretaryTexts.h"
#include "calls/wire/CallWireErrors.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxTranscriptLines = 12;

// A missing key or a value of another type gives an empty string instead of an exception; callers
// decide whether empty is acceptable.
QString textOf(const Json& map, const char* key, int limit) {
    if (!map.contains(key) || !map.at(key).is_string()) return {};
    return QString::fromStdString(map.at(key).get<std::string>()).left(limit);
}

}  // namespace

// Works at any point of the conversation, since a stopped run also ends here. The ids, the time
// and the caller's name are set even when no message was left.
SecretaryCard buildSecretaryCard(const SecretaryDialog& dialog, const QString& callId, const QString& conversationId,
                                 const QString& myUserId, const QDateTime& now) {
    SecretaryCard card;
    card.callId = callId;
    card.conversationId = conversationId;
    card.fromUserId = myUserId;
    card.at = now;
    card.callerName = dialog.callerName();
    if (dialog.leftMessage()) {
        // A topic of 501 characters becomes 499 of them plus the ellipsis, exactly the 500 that
        // parseSecretaryCard() keeps, so the ellipsis survives the trip.
        card.topic = secretary_rules::cutWithEllipsis(dialog.topic(), 500);
        card.urgency = dialog.urgency();
        card.callback = dialog.callback();
        // The dialog's own flag is not enough: a run stopped before the caller said anything
        // useful has neither topic nor callback and counts as no message.
        card.leftMessage = !card.topic.isEmpty() || !card.callback.isEmpty();
        if (dialog.settings().transcript) card.transcript = dialog.utterances();
    }
    return card;
}

Json secretaryCardToJson(const SecretaryCard& card) {
    Json out = Json::object();
    out["t"] = "secretary_card";
    out["v"] = 1;
    out["call_id"] = card.callId.toStdString();
    out["conversation_id"] = card.conversationId.toStdString();
    out["from_user_id"] = card.fromUserId.toStdString();
    // Written in UTC, so caller and callee agree on the moment whatever their time zones.
    out["at"] = card.at.toUTC().toString(Qt::ISODateWithMs).toStdString();
    if (!card.callerName.isEmpty()) out["caller_name"] = card.callerName.toStdString();
    if (!card.topic.isEmpty()) out["topic"] = card.topic.toStdString();
    out["urgency"] = secretaryUrgencyName(card.urgency).toStdString();
    if (!card.callback.isEmpty()) out["callback"] = card.callback.toStdString();
    out["left_message"] = card.leftMessage;
    if (!card.transcript.isEmpty()) {
        Json lines = Json::array();
        for (const QString& line : card.transcript) lines.push_back(line.toStdString());
        out["transcript"] = std::move(lines);
    }
    return out;
}

SecretaryCard parseSecretaryCard(const Json& map, const QDateTime& now) {
    if (!map.is_object() || !map.contains("t") || map.at("t") != "secretary_card")
        throw CallFormatError(QStringLiteral("not a secretary card"));
    SecretaryCard card;
    card.callId = textOf(map, "call_id", 64);
    card.conversationId = textOf(map, "conversation_id", 200);
    card.fromUserId = textOf(map, "from_user_id", 64);
    // Without these ids the card could not be matched to a call, a chat or a sender, so it is
    // rejected as a whole.
    if (card.callId.isEmpty() || card.conversationId.isEmpty() || card.fromUserId.isEmpty())
        throw CallFormatError(QStringLiteral("secretary card: ids"));
    card.at = QDateTime::fromString(textOf(map, "at", 40), Qt::ISODateWithMs);
    // An absent or unreadable time falls back to the moment given by the caller of this function.
    if (!card.at.isValid()) card.at = now;
    card.callerName = textOf(map, "caller_name", 80);
    card.topic = textOf(map, "topic", 500);
    card.urgency = secretaryUrgencyFromName(textOf(map, "urgency", 16));
    card.callback = textOf(map, "callback", 80);
    // Only an explicit false means that no message was left; a missing or non-boolean value counts
    // as true.
    card.leftMessage =
        !(map.contains("left_message") && map.at("left_message").is_boolean() && !map.at("left_message").get<bool>());
    // A null transcript is treated like an absent one; any other value that is not an array
    // throws.
    if (map.contains("transcript") && !map.at("transcript").is_null()) {
        const Json& lines = map.at("transcript");
        if (!lines.is_array()) throw CallTypeError(QStringLiteral("secretary card: transcript"));
        // The limit counts positions, not accepted lines: if two of the first 12 entries are not
        // strings, 10 lines remain, however long the array is.
        for (size_t i = 0; i < lines.size() && i < size_t(kMaxTranscriptLines); ++i)
            if (lines[i].is_string()) card.transcript << QString::fromStdString(lines[i].get<std::string>()).left(500);
    }
    return card;
}

// The unknown level leaves the switch and shares the final return, which also covers a value
// outside the enum.
QString urgencyText(SecretaryUrgency urgency) {
    switch (urgency) {
        case SecretaryUrgency::urgent:
            return uiText(secretary_texts::urgent);
        case SecretaryUrgency::normal:
            return uiText(secretary_texts::notUrgent);
        case SecretaryUrgency::unknown:
            break;
    }
    return uiText(secretary_texts::urgencyUnsaid);
}

// Appends the parts in a fixed order. With a message the urgency is stated even if unknown, while
// topic and callback appear only when present.
QString secretaryCardText(const SecretaryCard& card) {
    const AppStrings& strings = AppStrings::current();
    const QString who = card.callerName.isEmpty() ? strings.pick(secretary_texts::cardCall)
                                                  : strings.pick(secretary_texts::cardCalled).arg(card.callerName);
    QString out = strings.pick(secretary_texts::cardFirstLine).arg(who);
    if (card.leftMessage) {
        if (!card.topic.isEmpty()) out += strings.pick(secretary_texts::cardTopic) + card.topic;
        out += strings.pick(secretary_texts::cardUrgency) + urgencyText(card.urgency);
        if (!card.callback.isEmpty()) out += strings.pick(secretary_texts::cardCallback) + card.callback;
    } else {
        out += strings.pick(secretary_texts::cardNoMessage);
    }
    return out;
}

}  // namespace orvel::calls
