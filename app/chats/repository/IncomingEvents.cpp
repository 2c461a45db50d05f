/*
 * Reads the JSON of system envelopes, either as a privacy event or as a text for a system chat.
 * Both parsers go through systemJson and answer none for bytes or fields they cannot use; the
 * privacy parser alone throws, when a field of a known event has the wrong type.
 * isSystemConversation tells by id which conversations are reserved for system deliveries.
 */
#include "chats/repository/IncomingEvents.h"

#include "chats/ChatsTexts.h"
#include "chats/repository/ChatErrors.h"
#include "core/text/AppStrings.h"
#include "data/net/BoundedJson.h"
#include "data/net/StrictUtf8.h"

namespace orvel::chats {
namespace {

using Json = nlohmann::ordered_json;

// Counted in UTF-16 code units, as QString::size() does.
constexpr qsizetype kMaxSystemText = 500;

// The JSON of a system envelope's bytes: strict UTF-8, bounded nesting; none for a format error.
std::optional<Json> systemJson(const data::DeliveredEnvelope& envelope) {
    bool ok = false;
    const QString text = data::decodeUtf8Strict(envelope.bytes, &ok);
    if (!ok) return std::nullopt;
    return data::parseBoundedJson(text.toUtf8());
}

// Callers check is_string() first, because get<std::string>() throws for other JSON types.
QString eventText(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// The first `limit` characters, moved back one unit rather than splitting a surrogate pair.
QString cutAt(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    // With limit 500, a high surrogate at index 499 has its partner at 500, so the cut moves back
    // to 499 units.
    qsizetype end = limit;
    if (text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end);
}

}  // namespace

bool isSystemConversation(const QString& conversationId) {
    return conversationId == u"orvel" || conversationId.startsWith(u"sys:");
}

std::optional<PrivacyEvent> parsePrivacyEvent(const data::DeliveredEnvelope& envelope) {
    if (!envelope.isSystem || envelope.senderDeviceId != u"system:privacy") return std::nullopt;
    const std::optional<Json> root = systemJson(envelope);
    if (!root || !root->is_object()) return std::nullopt;
    const auto privacy = root->find("privacy");
    if (privacy == root->end() || !privacy->is_object()) return std::nullopt;
    const auto op = privacy->find("op");
    if (op == privacy->end() || !op->is_string()) return std::nullopt;
    static const QStringList kOps = {QStringLiteral("delete"), QStringLiteral("chat_timer"), QStringLiteral("viewed"),
                                     QStringLiteral("screenshot"), QStringLiteral("recording")};
    PrivacyEvent event{eventText(*op), envelope.conversationId, {}};
    // Tested before the id fields, so an unknown op gives none and does not throw even when
    // "client_msg_ids" has the wrong type.
    if (!kOps.contains(event.op)) return std::nullopt;

    const auto ids = privacy->find("client_msg_ids");
    // A missing field and an explicit null both count as absent.
    if (ids != privacy->end() && !ids->is_null() && !ids->is_array())
        throw MalformedEnvelopeError("privacy client_msg_ids is not a list");
    const auto by = privacy->find("by");
    if (by != privacy->end() && !by->is_null() && !by->is_string())
        throw MalformedEnvelopeError("privacy by is not a text");
    // Entries that are not strings or not valid ids are skipped without rejecting the event.
    if (ids != privacy->end() && ids->is_array())
        for (const Json& id : *ids)
            if (id.is_string() && isPrivacyMessageId(eventText(id))) event.clientMessageIds.append(eventText(id));
    // The single id is added after those of the list, duplicates included; the event may also end
    // up with no ids.
    const auto one = privacy->find("client_msg_id");
    if (one != privacy->end() && one->is_string() && isPrivacyMessageId(eventText(*one)))
        event.clientMessageIds.append(eventText(*one));
    return event;
}

std::optional<std::pair<QString, QString>> systemChatOf(const data::DeliveredEnvelope& envelope) {
    if (!envelope.isSystem) return std::nullopt;
    const std::optional<Json> root = systemJson(envelope);
    if (!root || !root->is_object()) return std::nullopt;
    const auto text = root->find("text");
    if (text == root->end() || !text->is_string()) return std::nullopt;
    const QString full = eventText(*text);
    // trimmed() serves the blank test alone; the returned text keeps its outer white space.
    if (full.trimmed().isEmpty()) return std::nullopt;
    const QString title =
        envelope.conversationId == u"sys:bookings" ? uiText(chat_texts::bookings) : QStringLiteral("Orvel");
    return std::pair{cutAt(full, kMaxSystemText), title};
}

}  // namespace orvel::chats
