/*
 * Converts chat payloads between typed values and JSON objects whose key names the kind. Outgoing
 * values go through payloadToJson, which picks a writer by the variant's alternative; incoming
 * bytes go through parsePayloadUtf8, which tries the keys in a fixed order and hands the member to
 * a reader. Readers answer none for a shape they do not accept, while a file caption of the wrong
 * type throws. Text bodies and captions are bounded as they are read, so the payload handed on
 * already holds the shortened form.
 */
#include "chats/payload/MessagePayload.h"

#include "chats/ChatsLog.h"
#include "data/net/BoundedJson.h"

namespace orvel::chats {
namespace {

std::string utf8(const QString& text) { return text.toStdString(); }
// The value must be a string, since get throws for other types; callers check is_string first.
QString textOf(const PayloadJson& value) { return QString::fromStdString(value.get<std::string>()); }

// The result points into `object` and is valid while that object lives unchanged; null means the
// key is absent.
const PayloadJson* member(const PayloadJson& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<MessagePayload> readText(const PayloadJson& value) {
    if (!value.is_object()) return std::nullopt;
    const PayloadJson* body = member(value, "body");
    if (!body || !body->is_string()) return std::nullopt;
    return TextPayload{boundedIncomingText(textOf(*body))};
}

std::optional<MessagePayload> readFile(const PayloadJson& root, const PayloadJson& value) {
    // Copied into the unordered JSON type that the attachment reader takes.
    std::optional<data::Attachment> attachment = data::attachmentFromJson(nlohmann::json(value));
    if (!attachment) return std::nullopt;
    QString caption;
    // The caption sits beside "file" in the root object, not inside it. A missing or null one
    // leaves the caption empty.
    if (const PayloadJson* c = member(root, "caption"); c && !c->is_null()) {
        if (!c->is_string()) throw PayloadError("file caption is not a string");
        caption = boundedIncomingText(textOf(*c));
    }
    return FilePayload{std::move(*attachment), std::move(caption)};
}

std::optional<MessagePayload> readReceipt(const PayloadJson& value) {
    if (!value.is_object()) return std::nullopt;
    const PayloadJson* type = member(value, "type");
    const PayloadJson* ids = member(value, "msg_ids");
    if (!type || !type->is_string() || !ids || !ids->is_array()) return std::nullopt;
    ReceiptPayload receipt;
    const std::string& name = type->get_ref<const std::string&>();
    if (name == "delivered")
        receipt.kind = ReceiptKind::delivered;
    else if (name == "read")
        receipt.kind = ReceiptKind::read;
    else
        return std::nullopt;
    // Entries that are not strings are skipped without refusing the receipt: ["a", 5, "b"] yields
    // a and b.
    for (const PayloadJson& id : *ids)
        if (id.is_string()) receipt.messageIds.append(textOf(id));
    return receipt;
}

}  // namespace

QString boundedIncomingText(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    // One unit is reserved for the ellipsis. With a limit of 10, a text of 12 units keeps 9 and
    // the result is 10 long.
    qsizetype cut = std::max<qsizetype>(0, limit - 1);
    // If the last kept unit is the first half of a surrogate pair, it is dropped too; in the case
    // above 8 units stay and the result is 9 long.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    qCWarning(lcChats) << "a peer's text of" << text.size() << "units was cut to" << cut;
    return text.left(cut) + QChar(0x2026);
}

QString receiptKindName(ReceiptKind kind) {
    return kind == ReceiptKind::read ? QStringLiteral("read") : QStringLiteral("delivered");
}

PayloadJson textPayloadToJson(const TextPayload& payload) {
    PayloadJson inner = PayloadJson::object();
    inner["body"] = utf8(payload.body);
    PayloadJson out = PayloadJson::object();
    out["text"] = std::move(inner);
    return out;
}

PayloadJson filePayloadToJson(const FilePayload& payload) {
    PayloadJson out = PayloadJson::object();
    // Added before the caption because the ordered JSON type writes keys in insertion order.
    out["file"] = data::attachmentToJson(payload.attachment);
    // An empty caption is left out; readFile turns the missing key back into an empty one.
    if (!payload.caption.isEmpty()) out["caption"] = utf8(payload.caption);
    return out;
}

PayloadJson receiptPayloadToJson(const ReceiptPayload& payload) {
    // Starting from an explicit array makes an empty id list serialise as [] instead of null,
    // which readReceipt would refuse.
    PayloadJson ids = PayloadJson::array();
    for (const QString& id : payload.messageIds) ids.push_back(utf8(id));
    PayloadJson inner = PayloadJson::object();
    inner["type"] = utf8(receiptKindName(payload.kind));
    inner["msg_ids"] = std::move(ids);
    PayloadJson out = PayloadJson::object();
    out["receipt"] = std::move(inner);
    return out;
}

PayloadJson signalPayloadToJson(const SignalPayload& payload) {
    PayloadJson out = PayloadJson::object();
    out["signal"] = payload.signal;
    return out;
}

QString payloadToJson(const MessagePayload& payload) {
    // The visitor chooses the writer at compile time. The final branch takes SignalPayload, so a
    // kind added to the variant needs its own branch before it.
    const PayloadJson json = std::visit(
        [](const auto& p) -> PayloadJson {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, TextPayload>)
                return textPayloadToJson(p);
            else if constexpr (std::is_same_v<P, FilePayload>)
                return filePayloadToJson(p);
            else if constexpr (std::is_same_v<P, ReceiptPayload>)
                return receiptPayloadToJson(p);
            else
                return signalPayloadToJson(p);
        },
        payload);
    return QString::fromStdString(json.dump());
}

std::optional<MessagePayload> parsePayload(const QString& jsonText) { return parsePayloadUtf8(jsonText.toUtf8()); }

std::optional<MessagePayload> parsePayloadUtf8(QByteArrayView utf8) {
    // The JSON reader refuses malformed UTF-8 (overlong forms, surrogates, bytes outside strings).
    const std::optional<PayloadJson> parsed = data::parseBoundedJson(utf8);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const PayloadJson& root = *parsed;

    // An unreadable "text" does not end the search: {"text":5,"signal":{}} still reads as a
    // signal. When several keys are readable, the earliest check wins.
    if (const PayloadJson* v = member(root, "text"))
        if (auto text = readText(*v)) return text;
    // Once "file" holds an object the answer is final, even if it is none; a signal or receipt
    // beside it is not tried.
    if (const PayloadJson* v = member(root, "file"); v && v->is_object()) return readFile(root, *v);
    if (const PayloadJson* v = member(root, "signal"); v && v->is_object()) return SignalPayload{*v};
    if (const PayloadJson* v = member(root, "receipt")) return readReceipt(*v);
    return std::nullopt;
}

QString attachmentJsonText(const data::Attachment& attachment) {
    return QString::fromStdString(data::attachmentToJson(attachment).dump());
}

}  // namespace orvel::chats
