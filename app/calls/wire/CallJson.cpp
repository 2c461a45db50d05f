/*
 * Reads typed members out of JSON objects and reports a wrong shape as CallTypeError. For a
 * required member, a missing key, a null and a wrong type all fail alike; the optional readers
 * accept the first two and still throw on the third. Each reader checks the type before
 * converting, so the JSON library's own type errors do not surface.
 */
#include "calls/wire/CallJson.h"

#include "calls/wire/CallWireErrors.h"

namespace orvel::calls::calljson {

namespace {
[[noreturn]] void mistyped(const char* key, const char* want) {
    throw CallTypeError(QStringLiteral("\"%1\" must be %2").arg(QString::fromLatin1(key), QString::fromLatin1(want)));
}
// contains() is false for a value that is not an object, so such a map reads as one without
// members.
bool absent(const Json& map, const char* key) { return !map.contains(key) || map.at(key).is_null(); }
}  // namespace

void requireObject(const Json& value, const char* what) {
    if (!value.is_object()) throw CallTypeError(QStringLiteral("%1 must be an object").arg(QString::fromLatin1(what)));
}

QString requiredString(const Json& map, const char* key) {
    if (!map.contains(key) || !map.at(key).is_string()) mistyped(key, "a string");
    return QString::fromStdString(map.at(key).get<std::string>());
}

std::optional<QString> optionalString(const Json& map, const char* key) {
    if (absent(map, key)) return std::nullopt;
    if (!map.at(key).is_string()) mistyped(key, "a string");
    return QString::fromStdString(map.at(key).get<std::string>());
}

bool optionalBool(const Json& map, const char* key, bool fallback) {
    if (absent(map, key)) return fallback;
    if (!map.at(key).is_boolean()) mistyped(key, "a bool");
    return map.at(key).get<bool>();
}

QStringList optionalStringList(const Json& map, const char* key) {
    QStringList out;
    if (absent(map, key)) return out;
    const Json& list = map.at(key);
    if (!list.is_array()) mistyped(key, "a list of strings");
    for (const Json& item : list) {
        // One bad item fails the whole list: ["a", 1] throws instead of returning "a".
        if (!item.is_string()) mistyped(key, "a list of strings");
        out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

}  // namespace orvel::calls::calljson
