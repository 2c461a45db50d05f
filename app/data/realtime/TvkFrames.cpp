/*
 * Builds the client's outgoing frames and turns server text into typed values, with no state kept
 * between calls. Incoming text goes through a streaming pass first: a `deliver` frame is read from
 * the few members that pass keeps, while another frame is parsed again into a tree whose body
 * suits readSendAck or readErrorFrame. Both routes to a delivery, stream and tree, end in one
 * template, so the same rules decide what is accepted. Unreadable input comes back as an empty
 * optional, Type::none or a drop reason. The type keys, field names and array positions used by
 * the two routes must stay in step.
 */
#include "data/realtime/TvkFrames.h"

#include <array>
#include <cmath>
#include <string_view>

#include "data/net/BoundedJson.h"

namespace orvel::data {
namespace {

// 2^53 = 9007199254740992: up to here a double holds every integer exactly, while 2^53 + 1 would
// read back as 2^53.
constexpr qint64 kMaxExact = qint64(1) << 53;

// Null when the value is not an object or lacks the key; a member holding JSON null gives a
// non-null pointer. The pointer refers into `object` and is valid only while that lives unchanged.
const TvkJson* member(const TvkJson& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// get<std::string>() throws on any other type, so callers check is_string() first.
QString text(const TvkJson& value) { return QString::fromStdString(value.get<std::string>()); }

// Decoded straight from the parsed bytes: no copy of the text is made.
std::optional<QByteArray> strictBase64(const std::string& text) {
    // Refuses text without its padding: "QUI=" decodes to "AB", "QUI" is turned away. Empty text
    // passes and gives empty bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
    // pass the comparison.
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x7f) return std::nullopt;
    // The raw-data wrapper borrows `text` for this call only; the decoded bytes have their own
    // storage. The abort option fails on a foreign character instead of skipping it.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

}  // namespace

// Gives 12 for 12.9 and -12 for -12.9. Strings such as "5", booleans and null give none; nothing
// is converted from text.
std::optional<qint64> jsonInteger(const TvkJson& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            // Compared while still unsigned: 18446744073709551615 turned into a qint64 first would
            // become -1 and pass as a small number.
            if (u > std::uint64_t(kMaxExact)) return std::nullopt;
            return qint64(u);
        }
        const auto i = value.get<std::int64_t>();
        if (i > kMaxExact || i < -kMaxExact) return std::nullopt;
        return i;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Must come before the cast, since converting a double outside the integer's range is
        // undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) > double(kMaxExact)) return std::nullopt;
        return qint64(std::trunc(d));
    }
    return std::nullopt;
}

// The ordered JSON type keeps insertion order, so "id" is written ahead of the body.
TvkJson tvkClientFrame(qint64 id, const char* type, TvkJson body) {
    TvkJson frame = TvkJson::object();
    frame["id"] = id;
    frame[type] = std::move(body);
    return frame;
}

// Compact, on one line, with non-ASCII characters left as they are. The replace handler puts
// U+FFFD for invalid UTF-8, where the default handler would throw.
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

// One number covers every delivery up to it, so it may be sent only when all of those are applied.
TvkJson ackBody(qint64 upToSeq) {
    TvkJson body = TvkJson::object();
    body["up_to_seq"] = upToSeq;
    return body;
}

ServerFrame readServerFrame(const QString& text) {
    std::optional<TvkJson> parsed = parseBoundedJson(text.toUtf8());
    if (!parsed || !parsed->is_object()) return {};
    TvkJson& json = *parsed;
    // The order decides when a frame holds several type keys, and FrameStream::kTypeKeys and
    // readFrameForClient rely on the same order.
    static constexpr std::pair<const char*, ServerFrame::Type> kObjectTypes[] = {
        {"welcome", ServerFrame::Type::welcome},
        {"deliver", ServerFrame::Type::deliver},
        {"send_ack", ServerFrame::Type::sendAck},
        {"error", ServerFrame::Type::error},
    };
    // A key whose value is not an object is passed over: {"welcome": 1, "deliver": {}} is a
    // deliver frame.
    for (const auto& [key, type] : kObjectTypes) {
        auto body = json.find(key);
        // Moved out: the frame is not needed afterwards.
        if (body != json.end() && body->is_object()) return {type, std::move(*body)};
    }
    // The one type whose value may be anything, even null; only the key's presence counts.
    if (member(json, "ping")) return {ServerFrame::Type::ping, TvkJson::object()};
    return {};
}

namespace {

// What readDelivery reads of a body, by name.
enum class Field { seq, from, ciphertext, groupCiphertext, conversationId, kind, clientMsgId, priority, serverTs };
// The values are also positions in KeptBody::from, and FrameStream::key sets them as the literals
// 0 and 1.
enum class FromField { deviceId, userId };

// By Field, in its order.
constexpr std::array<const char*, 9> kFieldNames = {
    "seq",  "from",          "ciphertext", "group_ciphertext", "conversation_id",
    "kind", "client_msg_id", "priority",   "server_ts"};
constexpr const char* fieldName(Field f) { return kFieldNames[size_t(f)]; }
constexpr const char* fromFieldName(FromField f) { return f == FromField::deviceId ? "device_id" : "user_id"; }

// A body held as its JSON tree.
struct TreeValue {
    // Null stands for an absent member. The other methods dereference it, so present() has to be
    // asked first.
    const TvkJson* v = nullptr;
    bool present() const { return v; }
    bool isNull() const { return v->is_null(); }
    bool isString() const { return v->is_string(); }
    bool isObject() const { return v->is_object(); }
    bool isNumber() const { return v->is_number(); }
    const std::string& str() const { return v->get_ref<const std::string&>(); }
    std::optional<qint64> integer() const { return jsonInteger(*v); }
};
struct TreeBody {
    // Borrowed: the body must outlive this view and the values taken from it.
    const TvkJson& body;
    TreeValue field(Field f) const { return {member(body, fieldName(f))}; }
    TreeValue fromField(FromField f) const {
        const TvkJson* from = member(body, "from");
        return {from ? member(*from, fromFieldName(f)) : nullptr};
    }
};

// A string member, or `fallback` when absent or null; throws std::invalid_argument when it has another type.
template <class Value>
QString optionalText(const Value& v, const char* key, const QString& fallback = {}) {
    if (!v.present() || v.isNull()) return fallback;
    if (!v.isString()) throw std::invalid_argument(key);
    return QString::fromStdString(v.str());
}

// Works on any body type offering field() and fromField(), here TreeBody and KeptBody. The order
// of the checks fixes the reported reason: required members first, then the types of the others,
// Base64 last.
template <class Body>
std::optional<TvkDelivery> readDeliveryOf(const Body& body, DeliveryDrop* reason) {
    auto drop = [&](DeliveryDrop why) -> std::optional<TvkDelivery> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    // Reset at the start, so a variable reused by the caller does not keep the reason of an
    // earlier body.
    if (reason) *reason = DeliveryDrop::none;
    const auto seqValue = body.field(Field::seq);
    const auto from = body.field(Field::from);
    auto cipher = body.field(Field::ciphertext);
    // Only an absent or null ciphertext falls back to the group one. A ciphertext of another type,
    // such as 5, stays chosen and is dropped below as missingField.
    if (!cipher.present() || cipher.isNull()) cipher = body.field(Field::groupCiphertext);
    if (!seqValue.present() || !from.present() || !from.isObject() || !cipher.present() || !cipher.isString())
        return drop(DeliveryDrop::missingField);
    const auto seq = seqValue.integer();
    // A sequence number of "7" counts as missing, while 1e300 is a number out of range and counts
    // as bad.
    if (!seq) return drop(seqValue.isNumber() ? DeliveryDrop::badField : DeliveryDrop::missingField);

    TvkDelivery out;
    out.seq = *seq;
    DeliveredEnvelope& env = out.envelope;
    try {
        env.conversationId = optionalText(body.field(Field::conversationId), "conversation_id");
        env.senderDeviceId = optionalText(body.fromField(FromField::deviceId), "device_id");
        env.senderUserId = optionalText(body.fromField(FromField::userId), "user_id");
        const auto kind = body.field(Field::kind);
        const bool systemKind = kind.present() && kind.isString() && kind.str() == "system";
        // All of kind, sender and origin must agree before the payload is taken as plain text.
        // Kind "system" from user "u1" is handled as an ordinary delivery, so its ciphertext must
        // be Base64.
        env.isSystem = systemKind && env.senderUserId == QLatin1String("system") &&
                       (env.conversationId.startsWith(QLatin1String("sys:")) ||
                        env.senderDeviceId == QLatin1String("system:privacy"));
        const auto messageId = body.field(Field::clientMsgId);
        // Without an id, sequence number 42 gives "seq-42", so a replay of the same delivery gets
        // the same id. An empty string sent by the server is kept.
        env.clientMsgId = messageId.present() && !messageId.isNull() ? optionalText(messageId, "client_msg_id")
                                                                     : QStringLiteral("seq-%1").arg(out.seq);
        // Only the type is checked; the value is not put in the envelope.
        if (const auto priority = body.field(Field::priority);
            priority.present() && !priority.isNull() && !priority.isString())
            throw std::invalid_argument("priority");
        // An absent or null time stays 0, which gives 1970-01-01 00:00 UTC; a value that is
        // present but unreadable drops the delivery.
        qint64 serverMs = 0;
        if (const auto ts = body.field(Field::serverTs); ts.present() && !ts.isNull()) {
            const auto ms = ts.integer();
            if (!ms) throw std::invalid_argument("server_ts");
            serverMs = *ms;
        }
        env.serverTime = QDateTime::fromMSecsSinceEpoch(serverMs, Qt::UTC);
    } catch (const std::invalid_argument&) {
        return drop(DeliveryDrop::badField);
    }
    const std::string& cipherText = cipher.str();
    if (env.isSystem) {
        // The text's own UTF-8 bytes, copied with their length, so an embedded zero byte does not
        // cut them short.
        env.bytes = QByteArray(cipherText.data(), qsizetype(cipherText.size()));
    } else {
        auto bytes = strictBase64(cipherText);
        if (!bytes) return drop(DeliveryDrop::badBase64);
        env.bytes = std::move(*bytes);
    }
    return out;
}

// A value kept of a `deliver` body while its frame is read as a stream; a container's content is not kept.
struct KeptValue {
    enum class Kind { absent, null, boolean, integer, unsignedInteger, floating, string, object, array };
    Kind kind = Kind::absent;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string s;

    // Sets the kind alone. Scalars get their payload from the caller; for an object or array the
    // kind is all that is recorded.
    static KeptValue of(Kind kind) {
        KeptValue value;
        value.kind = kind;
        return value;
    }
    bool present() const { return kind != Kind::absent; }
    bool isNull() const { return kind == Kind::null; }
    bool isString() const { return kind == Kind::string; }
    bool isObject() const { return kind == Kind::object; }
    bool isNumber() const { return kind == Kind::integer || kind == Kind::unsignedInteger || kind == Kind::floating; }
    const std::string& str() const { return s; }
    // Wraps the number in JSON again so that jsonInteger applies the same truncation and limits as
    // on the tree route.
    std::optional<qint64> integer() const {
        switch (kind) {
            case Kind::integer:
                return jsonInteger(TvkJson(i));
            case Kind::unsignedInteger:
                return jsonInteger(TvkJson(u));
            case Kind::floating:
                return jsonInteger(TvkJson(d));
            default:
                return std::nullopt;
        }
    }
};

struct KeptBody {
    // Indexed by Field, as `from` is by FromField; a new enumerator needs a larger array. Entries
    // start as absent.
    std::array<KeptValue, 9> fields;
    std::array<KeptValue, 2> from;
    const KeptValue& field(Field f) const { return fields[size_t(f)]; }
    const KeptValue& fromField(FromField f) const { return from[size_t(f)]; }
};

// Reads a frame as a stream of JSON events: which type keys the root holds (the last of each, as the
// tree keeps it) and the members of its last `deliver` object that a delivery is read from. Nesting
// deeper than kMaxJsonDepth ends the reading, as it ends the tree's.
class FrameStream {
public:
    using Json = TvkJson;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Per type key in recognition order (welcome, deliver, send_ack, error, ping): absent, or whether
    // its value is an object.
    enum class Top { absent, object, other };
    // Positions matter: kDeliver and the checks in readFrameForClient index `tops` by them.
    static constexpr std::array<std::string_view, 5> kTypeKeys = {"welcome", "deliver", "send_ack", "error", "ping"};
    std::array<Top, 5> tops{};
    bool rootObject = false;
    KeptBody deliver;

    bool null() { return value(KeptValue::of(KeptValue::Kind::null)); }
    bool boolean(bool) { return value(KeptValue::of(KeptValue::Kind::boolean)); }
    bool number_integer(number_integer_t v) {
        KeptValue kept = KeptValue::of(KeptValue::Kind::integer);
        kept.i = v;
        return value(std::move(kept));
    }
    bool number_unsigned(number_unsigned_t v) {
        KeptValue kept = KeptValue::of(KeptValue::Kind::unsignedInteger);
        kept.u = v;
        return value(std::move(kept));
    }
    bool number_float(number_float_t v, const string_t&) {
        KeptValue kept = KeptValue::of(KeptValue::Kind::floating);
        kept.d = v;
        return value(std::move(kept));
    }
    bool string(string_t& v) {
        // Only the kept members need their text.
        KeptValue kept = KeptValue::of(KeptValue::Kind::string);
        if (slot()) kept.s = std::move(v);
        return value(std::move(kept));
    }
    // Never in JSON text.
    bool binary(binary_t&) { return value(KeptValue::of(KeptValue::Kind::boolean)); }
    bool start_object(std::size_t) { return open(KeptValue::Kind::object); }
    bool start_array(std::size_t) { return open(KeptValue::Kind::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // Depth 1 is the root's members, 2 those of `deliver`, 3 those of `from`. An unknown key sets
    // the index to -1, so its value is not stored under the key before it: in
    // {"deliver":{"seq":7,"x":9}} the 7 is kept and the 9 dropped.
    bool key(string_t& k) {
        if (depth_ == 1) {
            topKey_ = -1;
            for (size_t t = 0; t < kTypeKeys.size(); ++t)
                if (k == kTypeKeys[t]) topKey_ = int(t);
        } else if (depth_ == 2 && inDeliver_) {
            fieldKey_ = -1;
            for (int f = 0; f < int(deliver.fields.size()); ++f)
                if (k == fieldName(Field(f))) fieldKey_ = f;
        } else if (depth_ == 3 && inFrom_) {
            fromKey_ = k == fromFieldName(FromField::deviceId) ? 0 : k == fromFieldName(FromField::userId) ? 1 : -1;
        }
        return true;
    }
    // Returning false makes sax_parse answer false instead of throwing.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    static constexpr int kDeliver = 1;

    // Where a value read now belongs, if it is kept.
    KeptValue* slot() {
        // Values nested elsewhere find no slot: in {"deliver":{"kind":{"a":1}}} `kind` is marked
        // as an object and the 1, at depth 3 outside `from`, is ignored.
        if (depth_ == 2 && inDeliver_ && fieldKey_ >= 0) return &deliver.fields[size_t(fieldKey_)];
        if (depth_ == 3 && inFrom_ && fromKey_ >= 0) return &deliver.from[size_t(fromKey_)];
        return nullptr;
    }
    bool value(KeptValue v) {
        // A later scalar overrules an earlier object under the same key, so
        // {"deliver":{},"deliver":1} is not a deliver frame.
        if (depth_ == 1 && topKey_ >= 0) tops[size_t(topKey_)] = Top::other;
        if (KeptValue* s = slot()) *s = std::move(v);
        return true;
    }
    bool open(KeptValue::Kind kind) {
        if (depth_ == 0) {
            rootObject = kind == KeptValue::Kind::object;
        } else if (depth_ == 1 && topKey_ >= 0) {
            tops[size_t(topKey_)] = kind == KeptValue::Kind::object ? Top::object : Top::other;
            if (topKey_ == kDeliver) {
                // A later `deliver` replaces an earlier one whole.
                deliver = KeptBody{};
                inDeliver_ = kind == KeptValue::Kind::object;
                fieldKey_ = -1;
            }
        } else if (KeptValue* s = slot()) {
            *s = KeptValue::of(kind);
            // A repeated `from` starts empty, so ids from an earlier one cannot mix with those of
            // the last.
            if (depth_ == 2 && fieldKey_ == int(Field::from)) {
                deliver.from = {};
                inFrom_ = kind == KeptValue::Kind::object;
                fromKey_ = -1;
            }
        }
        return ++depth_ <= kMaxJsonDepth;
    }
    bool close() {
        --depth_;
        // Cleared on leaving the object; otherwise members of a sibling, as in
        // {"deliver":{},"error":{"seq":9}}, would be written into the delivery.
        if (depth_ <= 1) inDeliver_ = false;
        if (depth_ <= 2) inFrom_ = false;
        return true;
    }

    // Containers open at the moment; 0 before the root.
    int depth_ = 0;
    int topKey_ = -1;
    int fieldKey_ = -1;
    int fromKey_ = -1;
    bool inDeliver_ = false;
    bool inFrom_ = false;
};

}  // namespace

std::optional<TvkDelivery> readDelivery(const TvkJson& body, DeliveryDrop* reason) {
    return readDeliveryOf(TreeBody{body}, reason);
}

ReadFrame readFrameForClient(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    FrameStream stream;
    // The whole text has to parse before anything is used, even if the delivery is already
    // complete: a fault, a later `deliver` or a `welcome` further on can still change the answer.
    if (!TvkJson::sax_parse(utf8.begin(), utf8.end(), &stream) || !stream.rootObject) return {};
    using Top = FrameStream::Top;
    const auto& tops = stream.tops;
    // Only `welcome` ranks above `deliver`, so the later types need no check; a `welcome` that is
    // not an object does not count.
    const bool deliver = tops[0] != Top::object && tops[1] == Top::object;
    if (!deliver) return {readServerFrame(text), std::nullopt, DeliveryDrop::none};
    ReadFrame out;
    out.frame.type = ServerFrame::Type::deliver;
    // The type stays deliver when this gives none, so the caller can tell a dropped delivery, with
    // its reason, from an unknown frame.
    out.delivery = readDeliveryOf(stream.deliver, &out.drop);
    return out;
}

// Lenient throughout: a list that is absent or not an array reads as empty, and unusable items are
// skipped without losing the rest.
SendAck readSendAck(const TvkJson& body) {
    SendAck ack;
    if (const TvkJson* missing = member(body, "missing_devices"); missing && missing->is_array()) {
        for (const TvkJson& item : *missing) {
            DeviceAddress address;
            // An item is either a bare device id, "d1", or an object with "device_id" and an
            // optional "user_id".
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
            // Also drops objects whose device id is absent, empty or not a string.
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
        // Checked before narrowing, as 4294967297 would typically shrink to 1. A code that is
        // absent or out of range stays 0.
        if (c && *c >= INT32_MIN && *c <= INT32_MAX) out.code = int(*c);
    }
    // An unreadable delay stays none, which differs from a delay of 0.
    if (const TvkJson* retry = member(body, "retry_ms")) out.retryMs = jsonInteger(*retry);
    return out;
}

}  // namespace orvel::data
