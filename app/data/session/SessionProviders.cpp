/*
 * Defines the providers through which the data layer reaches secure storage and the session. The
 * three session providers look up their body in one process-wide SessionBodies at the moment they
 * build, so the installation has to come before the first read. Installing bodies later only
 * replaces the stored functions and notifies no container.
 */
#include "data/session/SessionProviders.h"

#include "core/async/Spawn.h"
#include "core/storage/SecureStore.h"

namespace orvel::data {

const Provider<std::shared_ptr<SecureStore>> secureStoreProvider(
    QStringLiteral("secureStoreProvider"), [](Ref& ref) -> std::shared_ptr<SecureStore> {
        // One service name feeds both the keychain store and the entry lookup, so both address the
        // items of the same service.
        const QString service = keychainServiceOfThisProcess();
        return std::make_shared<LockAwareSecureStore>(
            std::make_shared<KeychainSecureStore>(service), &secretServiceLock, ref.read(keyringStatusProvider),
            [service](QString key) { return secretServiceEntry(service, std::move(key)); });
    });

namespace {
// A function-local static is constructed on the first call, so it is ready whichever source file's
// globals are initialized first.
SessionBodies& installedBodies() {
    static SessionBodies bodies;
    return bodies;
}
}  // namespace

// Replaces the whole set: a second call with only one body filled in clears the other two.
void installSessionBodies(SessionBodies bodies) { installedBodies() = std::move(bodies); }

const Provider<std::shared_ptr<SessionStore>> sessionStoreProvider(QStringLiteral("sessionStoreProvider"),
                                                                   [](Ref& ref) {
                                                                       const auto& body =
                                                                           installedBodies().sessionStore;
                                                                       // Calling an empty std::function throws, hence the
                                                                       // test first.
                                                                       return body ? body(ref)
                                                                                   : std::shared_ptr<SessionStore>();
                                                                   });

const Provider<std::shared_ptr<SessionController>> sessionControllerProvider(
    QStringLiteral("sessionControllerProvider"), [](Ref& ref) {
        const auto& body = installedBodies().sessionController;
        return body ? body(ref) : std::shared_ptr<SessionController>();
    });

const Provider<std::optional<Identity>> identityProvider(QStringLiteral("identityProvider"), [](Ref& ref) {
    const auto& body = installedBodies().identity;
    return body ? body(ref) : std::optional<Identity>();
});

std::function<void()> sessionUnauthorizedHook(ProviderContainer& container) {
    // Unlike the weak_ptr overload, this hook cannot notice that its target is gone: it must not
    // be called after the container is destroyed.
    return [&container] {
        if (std::shared_ptr<SessionController> session = container.read(sessionControllerProvider))
            spawn(session->handleUnauthorized(), QStringLiteral("session"));
    };
}

}  // namespace orvel::data
