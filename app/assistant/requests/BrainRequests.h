#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/demo/AssistantRequests.h"

namespace orvel::assistant {

using Json = nlohmann::ordered_json;

// The result in a reply's "main" object: status "error" and data {} when "main" is not an object,
// status "error" when it has no string "status", data {} when "data" is not an object.
data::BrainRequestResult parseBrainRequestResult(const Json& reply);

// Whether the service asks for strong authentication: the status "needs_strong_auth", or a
// "strong_auth" entry that is neither null nor false.
bool needsStrongAuth(const data::BrainRequestResult& result);

// data "confirm_id" when it is a non-empty string.
std::optional<QString> confirmIdOf(const data::BrainRequestResult& result);

// The line shown for a final status; `withSigner` picks the payment line of "needs_strong_auth".
QString requestStatusLine(const QString& status, bool withSigner);

// The body of one staged request, keys in order: request, confirm_id, device_signature, idempotency_key.
Json brainRequestBody(const Json& intent, const QString& idempotencyKey, const std::optional<QString>& confirmId,
                      const std::optional<QString>& signature);

}  // namespace orvel::assistant
