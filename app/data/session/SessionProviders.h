#pragma once

#include <memory>
#include <optional>

#include "core/providers/Providers.h"
#include "core/storage/LockAwareSecureStore.h"
#include "data/session/SessionAccess.h"

namespace orvel {
class SecureStore;
}

namespace orvel::data {

// The platform's secure key-value store (QtKeychain; tests override it with an in-memory store).
extern const Provider<std::shared_ptr<SecureStore>> secureStoreProvider;

// The session's stored tokens and its controller. Their bodies come from the account area (see
// installSessionBodies); without them there is no session (null).
extern const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider;
extern const Provider<std::shared_ptr<SessionController>> sessionControllerProvider;

// The signed-in user and device: present only with a server and a signed-in session (account area).
// Compared by value, so an unchanged identity rebuilds nothing.
extern const Provider<std::optional<Identity>> identityProvider;

// The bodies of the three providers above, given by the area that owns the session. Installed once at
// start-up, before the first container reads them; an empty body keeps the provider's "no session".
struct SessionBodies {
    std::function<std::shared_ptr<SessionStore>(Ref&)> sessionStore;
    std::function<std::shared_ptr<SessionController>(Ref&)> sessionController;
    std::function<std::optional<Identity>(Ref&)> identity;
};
void installSessionBodies(SessionBodies bodies);

// The REST clients' 401 callback bound to a container: reads the session controller when a 401 arrives
// and starts its handleUnauthorized without waiting. The container outlives every client it holds.
std::function<void()> sessionUnauthorizedHook(ProviderContainer& container);

}  // namespace orvel::data
