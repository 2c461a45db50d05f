#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace orvel::assistant {

using Json = nlohmann::ordered_json;

// A model or service answer that is not JSON at all.
class IntentJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The intent map {"intent", "slots", "missing", "ask"} of `map`, or none: "intent" must be a string of
// 1 to 64 characters, "slots" a map and "missing" a list (absent or null give {} and []); an "ask" that
// is not a string becomes null; other keys are dropped.
std::optional<Json> validateIntentMap(const Json& map);

// The trimmed text decoded as JSON and validated as an intent map; none for a JSON value that is not
// an object or not an intent. Text that is not JSON throws IntentJsonError.
std::optional<Json> parseIntentJson(const QString& text);

// Whether the intent is answered on the device: "booking.*", "reminder.create" and "message.send".
bool isLocalIntent(const QString& name);

// The intent's "intent" when it is a string.
std::optional<QString> intentNameOf(const Json& intent);

}  // namespace orvel::assistant
