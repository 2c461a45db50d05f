/*
 * Guards the recursive JSON parser against deep nesting by scanning the raw bytes first, then
 * parses without exceptions.
 */
#include "data/net/BoundedJson.h"

namespace orvel::data {

bool jsonDepthWithin(QByteArrayView text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside a string are text, so ["[["] has depth 1; an escaped quote does not end
        // the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<nlohmann::ordered_json> parseBoundedJson(QByteArrayView utf8) {
    if (!jsonDepthWithin(utf8, kMaxJsonDepth)) return std::nullopt;
    // The false argument turns parse errors, empty input included, into a discarded value instead
    // of an exception.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace orvel::data
