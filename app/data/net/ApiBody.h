#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include "data/net/ApiException.h"
#include "data/net/BoundedJson.h"

namespace orvel::data {

using Json = nlohmann::ordered_json;

// A response body as a JSON object: an object unchanged, any other value v as {"data": v}, and an
// empty, non-UTF-8, unparsable or too deeply nested body as {}.
Json decodeApiBody(QByteArrayView body);

// Maps a non-2xx answer to its ApiException (the error-body forms, else "http_<status>"). Empty texts
// count as absent, so the code is never empty.
ApiException apiExceptionFromBody(int status, const Json& body, const QString& languageCode);

}  // namespace orvel::data
