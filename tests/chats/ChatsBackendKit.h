/*
 * Connects a provider container to a test backend on the loopback address, so that code under test
 * sends real HTTPS requests. The kit owns the backend and the fake stores, overrides() hands them
 * to the container, and the identity comes from a notifier that signIn sets. Until signIn runs,
 * nobody is signed in. The backend stops with the kit, so declare the kit before the container
 * that uses it.
 */
#pragma once

#include <memory>
#include <optional>

#include "core/providers/Providers.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "data/tls/PinConfig.h"
#include "support/FakeSession.h"
#include "support/InMemorySecureStore.h"
#include "support/TestBackend.h"

namespace orvel::test {

// The signed-in identity as a test sets it.
class TestIdentityNotifier : public Notifier<std::optional<Identity>> {
public:
    std::optional<Identity> build(Ref&) override { return std::nullopt; }
};
inline const NotifierProvider<TestIdentityNotifier> testIdentityProvider(QStringLiteral("testIdentityProvider"));

// Provider overrides that point every REST client at the test backend, as the composition root
// points them at the real server.
struct ChatsBackendKit {
    TestBackend backend;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FakeSessionStore> store = std::make_shared<FakeSessionStore>(QStringLiteral("tok-1"));
    std::shared_ptr<FakeSessionController> session = std::make_shared<FakeSessionController>();

    std::vector<ProviderOverride> overrides() {
        auto pins = std::make_shared<const data::PinConfig>(QStringList{TestBackend::rootPem()},
                                                            QSet<QString>{QStringLiteral("127.0.0.1")});
        // The identity is watched rather than read once, so a later signIn reaches everything that
        // depends on it without a new container.
        return {data::serverConfigProvider.overrideWithValue(
                    data::ServerConfig::fromOrigin(backend.httpsOrigin().toString())),
                data::pinConfigProvider.overrideWithValue(pins),
                data::secureStoreProvider.overrideWithValue(secure),
                data::sessionStoreProvider.overrideWithValue(store),
                data::sessionControllerProvider.overrideWithValue(session),
                data::identityProvider.overrideWith([](Ref& ref) { return ref.watch(testIdentityProvider); })};
    }
};

// Signing in again with another device id, such as d2 after the default d1, is a change of
// identity for the same user.
inline void signIn(ProviderContainer& container, const char* userId, const char* deviceId = "d1") {
    container.notifier(testIdentityProvider).setState(Identity{QString::fromUtf8(userId), QString::fromUtf8(deviceId)});
}

}  // namespace orvel::test
