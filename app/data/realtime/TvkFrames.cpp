#include "data/realtime/TvkFrames.h"

#include <cmath>

#include "data/net/BoundedJson.h"

namespace orvel::data {
namespace {

constexpr qint64 kMaxExact = qint64(1) << 53;

const TvkJson* member(const TvkJson& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

QString text(const TvkJson& value) { return QString::fromStdString(value.get<std::string>()); }

// A string member, or `fallback` when absent; throws std::invalid_argument when it has another type.
QString optionalText(const TvkJson& object, const char* key, const QString& fallback = {}) {
    const TvkJson* v = member(object, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_string()) throw std::invalid_argument(key);
    return text(*v);
}

// Decoded straight from the parsed bytes: no copy of the text is made.
std::optional<QByteArray> strictBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x7f) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

}  // namespace

std::optional<qint64> jsonInteger(const TvkJson& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > std::uint64_t(kMaxExact)) return std::nullopt;
            return qint64(u);
        }
        const auto i = value.get<std::int64_t>();
        if (i > kMaxExact || i < -kMaxExact) return std::nullopt;
        return i;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(kMaxExact)) return std::nullopt;
        return qint64(std::trunc(d));
    }
    return std::nullopt;
}

TvkJson tvkClientFrame(qint64 id, const char* type, TvkJson body) {
    TvkJson frame = TvkJson::object();
    frame["id"] = id;
    frame[type] = std::move(body);
    return frame;
}

QString tvkFrameText(const TvkJson& frame) {
    return QString::fromStdString(frame.dump(-1, ' ', false, TvkJson::error_handler_t::replace));
}

TvkJson helloBody(const QString& accessToken, const QString& deviceId, qint64 sinceSeq) {
    TvkJson body = TvkJson::object();
    body["access_token"] = accessToken.toStdString();
    body["device_id"] = deviceId.toStdString();
    body["app_version"] = kTvkAppVersion;
    body["since_seq"] = sinceSeq;
    return body;
}

TvkJson ackBody(qint64 upToSeq) {
    TvkJson body = TvkJson::object();
    body["up_to_seq"] = upToSeq;
    return body;
}

ServerFrame readServerFrame(const QString& text) {
    std::optional<TvkJson> parsed = parseBoundedJson(text.toUtf8());
    if (!parsed || !parsed->is_object()) return {};
    TvkJson& json = *parsed;
    static constexpr std::pair<const char*, ServerFrame::Type> kObjectTypes[] = {
        {"welcome", ServerFrame::Type::welcome},
        {"deliver", ServerFrame::Type::deliver},
        {"send_ack", ServerFrame::Type::sendAck},
        {"error", ServerFrame::Type::error},
    };
    for (const auto& [key, type] : kObjectTypes) {
        auto body = json.find(key);
        // Moved out: the frame is not needed afterwards.
        if (body != json.end() && body->is_object()) return {type, std::move(*body)};
    }
    if (member(json, "ping")) return {ServerFrame::Type::ping, TvkJson::object()};
    return {};
}

std::optional<TvkDelivery> readDelivery(const TvkJson& body, DeliveryDrop* reason) {
    auto drop = [&](DeliveryDrop why) -> std::optional<TvkDelivery> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    if (reason) *reason = DeliveryDrop::none;
    const TvkJson* seqValue = member(body, "seq");
    const TvkJson* from = member(body, "from");
    const TvkJson* cipher = member(body, "ciphertext");
    if (!cipher || cipher->is_null()) cipher = member(body, "group_ciphertext");
    if (!seqValue || !from || !from->is_object() || !cipher || !cipher->is_string())
        return drop(DeliveryDrop::missingField);
    const auto seq = jsonInteger(*seqValue);
    if (!seq) return drop(seqValue->is_number() ? DeliveryDrop::badField : DeliveryDrop::missingField);

    TvkDelivery out;
    out.seq = *seq;
    DeliveredEnvelope& env = out.envelope;
    try {
        env.conversationId = optionalText(body, "conversation_id");
        env.senderDeviceId = optionalText(*from, "device_id");
        env.senderUserId = optionalText(*from, "user_id");
        const TvkJson* kind = member(body, "kind");
        const bool systemKind = kind && kind->is_string() && kind->get<std::string>() == "system";
        env.isSystem = systemKind && env.senderUserId == QLatin1String("system") &&
                       (env.conversationId.startsWith(QLatin1String("sys:")) ||
                        env.senderDeviceId == QLatin1String("system:privacy"));
        const TvkJson* messageId = member(body, "client_msg_id");
        env.clientMsgId = messageId && !messageId->is_null() ? optionalText(body, "client_msg_id")
                                                             : QStringLiteral("seq-%1").arg(out.seq);
        optionalText(body, "priority");
        qint64 serverMs = 0;
        if (const TvkJson* ts = member(body, "server_ts"); ts && !ts->is_null()) {
            const auto ms = jsonInteger(*ts);
            if (!ms) throw std::invalid_argument("server_ts");
            serverMs = *ms;
        }
        env.serverTime = QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC);
    } catch (const std::invalid_argument&) {
        return drop(DeliveryDrop::badField);
    }
    const std::string& cipherText = cipher->get_ref<const std::string&>();
    if (env.isSystem) {
        env.bytes = QByteArray(cipherText.data(), qsizetype(cipherText.size()));
    } else {
        auto bytes = strictBase64(cipherText);
        if (!bytes) return drop(DeliveryDrop::badBase64);
        env.bytes = std::move(*bytes);
    }
    return out;
}

SendAck readSendAck(const TvkJson& body) {
    SendAck ack;
    if (const TvkJson* missing = member(body, "missing_devices"); missing && missing->is_array()) {
        for (const TvkJson& item : *missing) {
            DeviceAddress address;
            if (item.is_string()) {
                address.deviceId = text(item);
            } else if (item.is_object()) {
                const TvkJson* device = member(item, "device_id");
                const TvkJson* user = member(item, "user_id");
                if (device && device->is_string()) address.deviceId = text(*device);
                if (user && user->is_string()) address.userId = text(*user);
            } else {
                continue;
            }
            if (!address.deviceId.isEmpty()) ack.missingDevices.append(address);
        }
    }
    if (const TvkJson* stale = member(body, "stale_devices"); stale && stale->is_array()) {
        for (const TvkJson& item : *stale)
            if (item.is_string()) ack.staleDevices.append(text(item));
    }
    return ack;
}

std::optional<TvkErrorFrame> readErrorFrame(const TvkJson& body) {
    const TvkJson* ref = member(body, "ref_frame_id");
    if (!ref) return std::nullopt;
    const auto refId = jsonInteger(*ref);
    if (!refId) return std::nullopt;
    TvkErrorFrame out;
    out.refFrameId = *refId;
    if (const TvkJson* code = member(body, "code")) {
        const auto c = jsonInteger(*code);
        if (c && *c >= INT32_MIN && *c <= INT32_MAX) out.code = int(*c);
    }
    if (const TvkJson* retry = member(body, "retry_ms")) out.retryMs = jsonInteger(*retry);
    return out;
}

}  // namespace orvel::data
