#pragma once

#include <optional>

#include "core/providers/Providers.h"
#include "data/keys/ConfirmKey.h"
#include "data/keys/StrongAuthSigner.h"

namespace orvel::data {

// The platform authenticator: none in this edition.
extern const Provider<DeviceAuthenticator> deviceAuthenticatorProvider;

// The registered confirm key, or none; registration runs on every build (sign-in, another user or device,
// rebuilt clients) until both services accepted the current key.
extern const FutureProvider<std::optional<ConfirmKey>> confirmKeyProvider;

// The strong-auth signer; absent (an empty function) while there is no authenticator.
extern const Provider<StrongAuthSigner> strongAuthSignerProvider;

}  // namespace orvel::data
