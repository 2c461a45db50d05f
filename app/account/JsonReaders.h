#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "data/net/ApiBody.h"

namespace orvel::account {

// Readers of answer fields. "Lenient" readers treat a value of the wrong type as absent; "strict"
// ones fail the request with the bad-response exception in `language`.

// The value under `key` of an object, or null when absent (or `object` is no object).
const data::Json* jsonField(const data::Json& object, const char* key);

// A string that is present and not empty; anything else is none.
std::optional<QString> nonEmptyString(const data::Json& object, const char* key);
// A JSON number cut to an integer (towards zero, clamped to the int range); anything else gives `fallback`.
int lenientInt(const data::Json& object, const char* key, int fallback);
// True only for the JSON value true.
bool isJsonTrue(const data::Json& object, const char* key);
// A string that parses as an ISO-8601 date-time; anything else is none.
std::optional<QDateTime> isoDateTime(const data::Json& object, const char* key);

// A string, or the empty text when absent or null; another type fails.
QString strictString(const data::Json& object, const char* key, const QString& language);
// A string, or none when absent or null; another type fails.
std::optional<QString> strictOptionalString(const data::Json& object, const char* key, const QString& language);
// A number cut to an integer, or 0 when absent or null; another type fails.
int strictCount(const data::Json& object, const char* key, const QString& language);

}  // namespace orvel::account
