#pragma once

#include <QByteArrayView>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvel::data {

// Deepest nesting of arrays and objects a received JSON text may have.
inline constexpr int kMaxJsonDepth = 256;

// True when the JSON text nests arrays and objects no deeper than `maxDepth`.
bool jsonDepthWithin(QByteArrayView text, int maxDepth);

// Received JSON text: none when it nests deeper than kMaxJsonDepth (checked before the recursive
// parser sees it) or does not parse.
std::optional<nlohmann::ordered_json> parseBoundedJson(QByteArrayView utf8);

}  // namespace orvel::data
