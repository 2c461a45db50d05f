#pragma once

#include <QCoroTask>
#include <optional>

#include "data/keys/ConfirmKey.h"
#include "data/net/ApiBody.h"
#include "data/session/SessionAccess.h"

namespace orvel {
class SecureStore;
}

namespace orvel::data {

class ApiClient;

// "orvel_confirm_key_sent:" + user id + ":" + device id.
QString confirmKeyMarker(const Identity& identity);

// {"public_key": ..., "proof": signature of the device-key proof}.
Json deviceKeyUploadBody(const ConfirmKey& key, const Identity& identity);

// Registers the installation's key with the identity service and then the assistant service unless the
// marker says the current key is registered for this user and device. The marker is written only after
// both PUTs succeeded. Any missing input gives none; an ApiException gives none (and leaves the
// marker); other failures propagate.
QCoro::Task<std::optional<ConfirmKey>> registerConfirmKey(SecureStore* store, ApiClient* assistantClient,
                                                          std::optional<Identity> identity, ApiClient* mainClient);

}  // namespace orvel::data
