#include "data/session/SessionProviders.h"

#include "foundation/async/Spawn.h"
#include "foundation/storage/SecureStore.h"

namespace orvel {

const Provider<std::shared_ptr<SecureStore>> secureStoreProvider(
    QStringLiteral("secureStoreProvider"), [](Ref&) -> std::shared_ptr<SecureStore> {
        return std::make_shared<KeychainSecureStore>();
    });

const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider(
    QStringLiteral("sessionStoreProvider"), [](Ref&) { return std::shared_ptr<SessionStore>(); });

const Provider<std::shared_ptr<SessionController>> sessionControllerProvider(
    QStringLiteral("sessionControllerProvider"), [](Ref&) { return std::shared_ptr<SessionController>(); });

const Provider<std::optional<Identity>> identityProvider(
    QStringLiteral("identityProvider"), [](Ref&) { return std::optional<Identity>(); });

std::function<void()> sessionUnauthorizedHook(ProviderContainer& container) {
    return [&container] {
        if (std::shared_ptr<SessionController> session = container.read(sessionControllerProvider))
            spawn(session->handleUnauthorized(), QStringLiteral("session"));
    };
}

}  // namespace orvel
