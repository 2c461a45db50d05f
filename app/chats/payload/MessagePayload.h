#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <variant>

#include "data/store/Attachment.h"

namespace orvel::chats {

using PayloadJson = nlohmann::ordered_json;

// Only the names travel on the wire.
enum class ReceiptKind { delivered, read };
QString receiptKindName(ReceiptKind kind);

struct TextPayload {
    QString body;
    friend bool operator==(const TextPayload&, const TextPayload&) = default;
};

struct FilePayload {
    data::Attachment attachment;
    QString caption;  // empty when there is none
    friend bool operator==(const FilePayload&, const FilePayload&) = default;
};

struct ReceiptPayload {
    ReceiptKind kind = ReceiptKind::delivered;
    QStringList messageIds;  // client message ids being acknowledged
    friend bool operator==(const ReceiptPayload&, const ReceiptPayload&) = default;
};

// A call signal or receptionist card; the chats only carry the object.
struct SignalPayload {
    PayloadJson signal = PayloadJson::object();
    friend bool operator==(const SignalPayload&, const SignalPayload&) = default;
};

// Exactly one kind per packet.
using MessagePayload = std::variant<TextPayload, FilePayload, ReceiptPayload, SignalPayload>;

// A peer's text or caption longer than this (sixteen times what this program sends) is cut to it
// when read, ending in "…"; nothing a peer sends grows a bubble without bound.
inline constexpr qsizetype kMaxIncomingTextLength = 65536;
// `text` cut to at most `limit` UTF-16 units without splitting a surrogate pair, ending in "…" when cut.
QString boundedIncomingText(const QString& text, qsizetype limit = kMaxIncomingTextLength);

// A payload that names a kind but cannot be read as it (a file caption that is not a string).
class PayloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one-key object of each kind, keys in wire order.
PayloadJson textPayloadToJson(const TextPayload& payload);
PayloadJson filePayloadToJson(const FilePayload& payload);
PayloadJson receiptPayloadToJson(const ReceiptPayload& payload);
PayloadJson signalPayloadToJson(const SignalPayload& payload);
// The JSON text of a payload.
QString payloadToJson(const MessagePayload& payload);

// Reads received JSON text: none for text that is not a JSON object or fits no kind; throws
// PayloadError for a file whose caption is neither a string nor null.
std::optional<MessagePayload> parsePayload(const QString& jsonText);
// The same from the JSON text's UTF-8 bytes as they arrived; malformed UTF-8 gives none.
std::optional<MessagePayload> parsePayloadUtf8(QByteArrayView utf8);

// The attachment's JSON object serialised as text (the stored form of messages.attachment).
QString attachmentJsonText(const data::Attachment& attachment);

}  // namespace orvel::chats
