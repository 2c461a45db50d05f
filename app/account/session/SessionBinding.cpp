/*
 * Fills one struct of functions that reach the account providers and hands it to the data layer;
 * the token store, controller and identity are looked up only when a function is called with a
 * Ref.
 */
#include "account/session/SessionBinding.h"

#include "account/session/AuthController.h"
#include "account/session/SessionStore.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"

namespace orvel::account {

std::optional<SessionIdentity> signedInIdentity(Ref& ref) {
    const AuthState state = ref.watch(authControllerProvider);
    // The test stops early: while the state is not signed in, the server setting is not watched
    // and the identity is not read.
    if (!signedInOf(state) || !ref.watch(data::serverConfigProvider).hasServer()) return std::nullopt;
    return ref.watch(settingsStoreProvider)->readIdentity();
}

void installAccountSession() {
    data::SessionBodies bodies;
    bodies.sessionStore = [](Ref& ref) -> std::shared_ptr<data::SessionStore> {
        return ref.watch(secureSessionStoreProvider);
    };
    bodies.sessionController = [](Ref& ref) -> std::shared_ptr<data::SessionController> {
        return ref.notifier(authControllerProvider).shared_from_this();
    };
    bodies.identity = signedInIdentity;
    data::installSessionBodies(std::move(bodies));
}

}  // namespace orvel::account
