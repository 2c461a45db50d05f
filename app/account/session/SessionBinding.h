#pragma once

#include <optional>

#include "account/session/Session.h"
#include "core/providers/Providers.h"

namespace orvel::account {

// Gives the data layer's session providers their bodies: the token store is the secure session
// store, the session controller is the AuthController, and the identity is the stored one while a
// server is configured and the state is signed in. Call once at start-up, before the first container
// reads them (repeating it is harmless).
void installAccountSession();

// The identity body: the setting `identity` while a server is configured and the state is signed in,
// else none. Rebuilt on every state change; compared by value.
std::optional<SessionIdentity> signedInIdentity(Ref& ref);

}  // namespace orvel::account
