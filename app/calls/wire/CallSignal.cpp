/*
 * Converts call signals between the struct and their JSON form. Reading checks the envelope first,
 * then the ids, then the kind, and throws at the first failure. Writing does not check the type,
 * so the caller must set one that isSignalType() accepts, or the receiving side refuses the
 * message.
 */
#include "calls/wire/CallSignal.h"

#include "calls/wire/CallJson.h"
#include "calls/wire/CallWireErrors.h"

namespace orvel::calls {

using calljson::Json;
using calljson::utf8;

namespace {
bool isSignalType(const std::string& type) {
    return type == "invite" || type == "cancel" || type == "decline" || type == "busy" || type == "secretary";
}
}  // namespace

QString callKindWire(CallKind kind) {
    return kind == CallKind::video ? QStringLiteral("video") : QStringLiteral("audio");
}

CallKind parseCallKind(const QString& text) {
    if (text == QLatin1String("audio")) return CallKind::audio;
    if (text == QLatin1String("video")) return CallKind::video;
    throw CallFormatError(QStringLiteral("call kind: ") + text);
}

Json callSignalToJson(const CallSignal& signal) {
    // The ordered JSON type keeps insertion order, so the order of these assignments is the order
    // on the wire.
    Json map = Json::object();
    map["t"] = "call";
    map["type"] = utf8(signal.type);
    map["call_id"] = utf8(signal.callId);
    map["conversation_id"] = utf8(signal.conversationId);
    if (signal.kind) map["kind"] = utf8(callKindWire(*signal.kind));
    return map;
}

CallSignal parseCallSignal(const Json& map) {
    // Each at() stands behind a contains() test, because at() throws the library's own exception
    // for a missing key.
    if (!map.is_object() || !map.contains("t") || map.at("t") != "call" || !map.contains("type") ||
        !map.at("type").is_string() || !isSignalType(map.at("type").get<std::string>()))
        throw CallFormatError(QStringLiteral("not a call signal"));
    CallSignal signal;
    signal.type = QString::fromStdString(map.at("type").get<std::string>());
    signal.callId = calljson::requiredString(map, "call_id");
    signal.conversationId = calljson::requiredString(map, "conversation_id");
    // A missing or null kind leaves the field unset, whatever the type is.
    if (const std::optional<QString> kind = calljson::optionalString(map, "kind")) signal.kind = parseCallKind(*kind);
    return signal;
}

}  // namespace orvel::calls
