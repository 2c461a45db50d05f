/*
 * Turns a model's answer text into a normalised intent map. parseIntentJson checks nesting depth,
 * decodes the text and passes an object on to validateIntentMap, which rebuilds it with a fixed
 * set of keys. Broken text is reported by an exception and a wrong shape by an empty result, so
 * callers can tell the two apart.
 */
#include "assistant/intents/IntentMap.h"

#include "data/net/BoundedJson.h"

namespace orvel::assistant {

std::optional<QString> intentNameOf(const Json& intent) {
    if (!intent.is_object()) return std::nullopt;
    const auto it = intent.find("intent");
    if (it == intent.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<Json> validateIntentMap(const Json& map) {
    const std::optional<QString> name = intentNameOf(map);
    // The length counts UTF-16 units: 64 pass and 65 are refused.
    if (!name || name->isEmpty() || name->size() > 64) return std::nullopt;
    const auto valueOf = [&map](const char* key) {
        const auto it = map.find(key);
        return it == map.end() ? Json() : *it;
    };
    Json slotMap = valueOf("slots");
    Json missing = valueOf("missing");
    const Json ask = valueOf("ask");
    if (slotMap.is_null()) slotMap = Json::object();
    if (missing.is_null()) missing = Json::array();
    if (!slotMap.is_object() || !missing.is_array()) return std::nullopt;
    // Building a new object drops unknown keys: {"intent":"x","slots":null,"z":1} becomes
    // {"intent":"x","slots":{},"missing":[],"ask":null}.
    Json out = Json::object();
    out["intent"] = map.at("intent");
    out["slots"] = std::move(slotMap);
    out["missing"] = std::move(missing);
    out["ask"] = ask.is_string() ? ask : Json();
    return out;
}

std::optional<Json> parseIntentJson(const QString& text) {
    const QByteArray utf8 = text.trimmed().toUtf8();
    // Depth is checked on the raw bytes, before the parser builds nested values from them.
    if (!data::jsonDepthWithin(utf8, data::kMaxJsonDepth)) throw IntentJsonError("the answer nests too deeply");
    Json value;
    try {
        value = Json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const Json::parse_error& e) {
        throw IntentJsonError(e.what());
    }
    if (!value.is_object()) return std::nullopt;
    return validateIntentMap(value);
}

// The dot belongs to the prefix: "booking.create" matches, while a bare "booking" does not.
bool isLocalIntent(const QString& name) {
    return name.startsWith(QLatin1String("booking.")) || name == QLatin1String("reminder.create") ||
           name == QLatin1String("message.send");
}

}  // namespace orvel::assistant
