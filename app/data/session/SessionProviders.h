#pragma once

#include <memory>
#include <optional>

#include "data/session/SessionAccess.h"
#include "foundation/providers/Providers.h"

namespace orvel {

class SecureStore;

// The platform's secure key-value store (QtKeychain; tests override it with an in-memory store).
extern const Provider<std::shared_ptr<SecureStore>> secureStoreProvider;

// The session's stored tokens and its controller. The account area gives them their real bodies; until
// then there is no session (null).
extern const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider;
extern const Provider<std::shared_ptr<SessionController>> sessionControllerProvider;

// The signed-in user and device: present only with a server and a signed-in session (account area).
extern const Provider<std::optional<Identity>> identityProvider;

// The REST clients' 401 callback bound to a container: reads the session controller when a 401 arrives
// and starts its handleUnauthorized without waiting. The container outlives every client it holds.
std::function<void()> sessionUnauthorizedHook(ProviderContainer& container);

}  // namespace orvel
