#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvel::calls::calljson {

using Json = nlohmann::ordered_json;

// Readers of one member of a JSON object; a wrong type throws CallTypeError naming the key.
QString requiredString(const Json& map, const char* key);
std::optional<QString> optionalString(const Json& map, const char* key);  // missing or null: none
bool optionalBool(const Json& map, const char* key, bool fallback);       // missing or null: fallback
QStringList optionalStringList(const Json& map, const char* key);         // missing or null: empty
void requireObject(const Json& value, const char* what);

inline std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace orvel::calls::calljson
