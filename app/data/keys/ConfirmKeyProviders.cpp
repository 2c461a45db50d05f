/*
 * Wires the confirm key and the strong-auth signer into the provider graph. The key's provider
 * watches the store, both API clients and the identity, and starts a registration from them. The
 * signer fetches that key when it is called, not when it is built.
 */
#include "data/keys/ConfirmKeyProviders.h"

#include "core/storage/SecureStore.h"
#include "data/keys/ConfirmKeyRegistration.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"

namespace orvel::data {
namespace {

// Holds the services for the whole registration, whatever happens to the providers meanwhile.
QCoro::Task<std::optional<ConfirmKey>> registerWith(std::shared_ptr<SecureStore> store,
                                                    std::shared_ptr<ApiClient> assistant,
                                                    std::optional<Identity> identity, std::shared_ptr<ApiClient> main) {
    // The coroutine's by-value parameters own the services until the await ends;
    // registerConfirmKey itself gets bare pointers.
    co_return co_await registerConfirmKey(store.get(), assistant.get(), std::move(identity), main.get());
}

QCoro::Task<std::optional<ConfirmKey>> readConfirmKey(ProviderContainer* container) {
    co_return co_await container->readFuture(confirmKeyProvider);
}

}  // namespace

// The function is empty, which makes strongAuthSigner return an empty signer.
const Provider<DeviceAuthenticator> deviceAuthenticatorProvider(QStringLiteral("deviceAuthenticatorProvider"),
                                                                [](Ref&) { return DeviceAuthenticator(); });

const FutureProvider<std::optional<ConfirmKey>> confirmKeyProvider(QStringLiteral("confirmKeyProvider"), [](Ref& ref) {
    return registerWith(ref.watch(secureStoreProvider), ref.watch(assistantApiClientProvider),
                        ref.watch(identityProvider), ref.watch(apiClientProvider));
});

const Provider<StrongAuthSigner> strongAuthSignerProvider(QStringLiteral("strongAuthSignerProvider"), [](Ref& ref) {
    // The lambda keeps a bare pointer, so the container must outlive the signer. Reading through
    // it on each call yields the current key without rebuilding the signer.
    ProviderContainer* container = &ref.container();
    return strongAuthSigner(
        ref.watch(deviceAuthenticatorProvider), [container] { return readConfirmKey(container); },
        ref.watch(apiLanguageProvider));
});

}  // namespace orvel::data
