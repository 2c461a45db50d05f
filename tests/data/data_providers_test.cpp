/*
 * Checks the providers that build the network clients, the confirmation key and the online status,
 * inside a container whose outer inputs are replaced by test objects. Identity is the main switch:
 * changing it rebuilds the clients that depend on it and starts the key registration. The tests
 * change an input, read a provider again and compare what it returns and what reached the backend.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "core/text/AppStrings.h"
#include "data/keys/ConfirmKeyProviders.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "support/InMemorySecureStore.h"

namespace orvel::data {
namespace {

using test::InMemorySecureStore;

using test::apiFailureOf;
using test::awaitTask;
using test::TestJson;
using test::TestResponse;

// Starts signed out; the tests change the identity through setState().
class TestIdentity : public Notifier<std::optional<Identity>> {
public:
    std::optional<Identity> build(Ref&) override { return std::nullopt; }
};
const NotifierProvider<TestIdentity> testIdentity(QStringLiteral("testIdentity"));

// Reports Wi-Fi at the start. Later changes come from the tests, which emit the signal themselves.
class FakeConnectivity : public ConnectivitySource {
public:
    QList<ConnectionType> current() override { return {ConnectionType::wifi}; }
};

// A container wired to the test backend the way the composition root wires the real server.
class DataProvidersTest : public ::testing::Test {
protected:
    // The identity override watches testIdentity instead of holding a fixed value, so setting a
    // new state reaches the providers that depend on it. The other overrides are constant for the
    // life of the container.
    DataProvidersTest()
        : container({serverConfigProvider.overrideWithValue(ServerConfig::fromOrigin(backend.httpsOrigin().toString())),
                     pinConfigProvider.overrideWithValue(test::backendPins()),
                     secureStoreProvider.overrideWithValue(secure), sessionStoreProvider.overrideWithValue(store),
                     sessionControllerProvider.overrideWithValue(session),
                     identityProvider.overrideWith([](Ref& ref) { return ref.watch(testIdentity); }),
                     connectivitySourceProvider.overrideWithValue(connectivity)}) {
        // Both services accept without checking the proof; these tests count requests.
        backend.http().route("PUT", "/id/v1/devices/me/confirm-key", TestResponse::json(200, TestJson::object()));
        backend.http().route("PUT", "/brain/v1/devices/me/confirm-key", TestResponse::json(200, TestJson::object()));
    }
    void signIn(const char* user) {
        container.notifier(testIdentity).setState(Identity{QString::fromLatin1(user), QStringLiteral("d1")});
    }

    test::TestBackend backend;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<test::FakeSessionStore> store = std::make_shared<test::FakeSessionStore>(QStringLiteral("tok-1"));
    std::shared_ptr<test::FakeSessionController> session = std::make_shared<test::FakeSessionController>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    // Must stay the last member: its initialiser uses the backend and the shared objects above,
    // and members are built in the order of declaration.
    ProviderContainer container;
};

TEST_F(DataProvidersTest, ClientsFollowTheIdentityAndCloseWhenRebuilt) {
    const std::shared_ptr<ApiClient> main = container.read(apiClientProvider);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->baseUrl(), backend.httpsOrigin());
    EXPECT_FALSE(container.read(messagesApiClientProvider)) << "no identity yet";
    EXPECT_FALSE(container.read(assistantApiClientProvider));

    signIn("u1");
    // Holding the pointer keeps the client object alive after the container has replaced it, which
    // the last part of this test needs.
    const std::shared_ptr<ApiClient> messages = container.read(messagesApiClientProvider);
    ASSERT_TRUE(messages);
    // 45 seconds for the assistant and 300 for media, each client with its own limit.
    EXPECT_EQ(container.read(assistantApiClientProvider)->timeoutMs(), 45000);
    EXPECT_EQ(container.read(mediaApiClientProvider)->timeoutMs(), 300000);
    EXPECT_EQ(container.read(apiClientProvider), main) << "the main client needs no identity";

    backend.http().route("GET", "/msg/v1/blocks", TestResponse::json(401, {{"error", "unauthorized"}}));
    EXPECT_EQ(apiFailureOf(messages->apiGet(QStringLiteral("/msg/v1/blocks"))).status(), 401);
    // A 401 fails the call and is also reported to the session controller, once.
    EXPECT_EQ(session->unauthorizedCalls, 1);
    EXPECT_EQ(backend.http().requests().last().header("authorization"), "Bearer tok-1");

    // Signing out removes the client from the provider and closes the old one. A holder of the old
    // pointer gets a "network" failure.
    container.notifier(testIdentity).setState(std::nullopt);
    EXPECT_FALSE(container.read(messagesApiClientProvider));
    EXPECT_EQ(apiFailureOf(messages->apiGet(QStringLiteral("/msg/v1/blocks"))).code(), QStringLiteral("network"))
        << "the replaced client was closed";
    // The count has not moved from 1, so the closed client failed without sending anything.
    EXPECT_EQ(backend.http().requests().size(), 1);
}

// The server answers in the language the request asks for; the client asks in the interface language.
TEST_F(DataProvidersTest, RequestsCarryTheInterfaceLanguage) {
    backend.http().route("GET", "/id/v1/me", [](const test::RecordedRequest& r) {
        const bool en = r.header("accept-language") == "en";
        // Here "error" is an object with a code and a message; the text must reach
        // ApiException::message() unchanged.
        return TestResponse::json(409,
                                  {{"error", {{"code", "busy"}, {"message", en ? "Try later" : "Попробуйте позже"}}}});
    });
    struct Case {
        bool english;
        const char* header;
        const char* message;
    };
    // One client serves both rounds, so the language has to be read for each request and not when
    // the client is built.
    const std::shared_ptr<ApiClient> main = container.read(apiClientProvider);
    for (const Case c : {Case{true, "en", "Try later"}, Case{false, "ru", "Попробуйте позже"}}) {
        AppStrings::setCurrent(c.english ? AppStrings::english() : AppStrings::russian());
        const ApiException failure = apiFailureOf(main->apiGet(QStringLiteral("/id/v1/me")));
        EXPECT_EQ(backend.http().requests().last().header("accept-language"), c.header);
        EXPECT_EQ(failure.message(), QString::fromUtf8(c.message));
    }
    // The current strings are global, so they are set back to Russian for the tests that run after
    // this one.
    AppStrings::setCurrent(AppStrings::russian());
}

TEST_F(DataProvidersTest, ConfirmKeyRegistersOncePerIdentity) {
    // Without an identity the future completes with an empty value instead of waiting for a
    // sign-in.
    EXPECT_FALSE(awaitTask(container.readFuture(confirmKeyProvider))) << "no identity, no registration";
    EXPECT_TRUE(backend.http().requests().isEmpty());

    signIn("u1");
    const std::optional<ConfirmKey> key = awaitTask(container.readFuture(confirmKeyProvider));
    ASSERT_TRUE(key);
    // The earlier read without an identity left no trace, so each service has seen one PUT.
    EXPECT_EQ(backend.http().requestsTo("/id/v1/devices/me/confirm-key").size(), 1);
    EXPECT_EQ(backend.http().requestsTo("/brain/v1/devices/me/confirm-key").size(), 1);
    EXPECT_EQ(secure->entries.value(QStringLiteral("orvel_confirm_key_sent:u1:d1")), key->publicKeySpki());

    // A new identity makes the provider run again. The second user has no marker yet, so the count
    // goes from 1 to 2.
    signIn("u2");
    ASSERT_TRUE(awaitTask(container.readFuture(confirmKeyProvider)));
    EXPECT_EQ(backend.http().requestsTo("/id/v1/devices/me/confirm-key").size(), 2);
    EXPECT_EQ(container.read(strongAuthSignerProvider), nullptr) << "no authenticator in this edition";
}

TEST_F(DataProvidersTest, OnlineStatusStartsFromTheSource) {
    EXPECT_TRUE(container.read(onlineStatusProvider));
    // The status is read straight after the signal, with no event loop in between, so the provider
    // has to follow it synchronously.
    emit connectivity->changed({ConnectionType::none});
    EXPECT_FALSE(container.read(onlineStatusProvider));
    emit connectivity->changed({ConnectionType::ethernet});
    EXPECT_TRUE(container.read(onlineStatusProvider));
}

TEST(DataProviders, DemoBuildHasNoClients) {
    ProviderContainer container(
        {serverConfigProvider.overrideWithValue(ServerConfig{}),
         identityProvider.overrideWithValue(Identity{QStringLiteral("u"), QStringLiteral("d")})});
    EXPECT_FALSE(container.read(apiClientProvider));
    EXPECT_FALSE(container.read(messagesApiClientProvider));
    EXPECT_FALSE(container.read(assistantApiClientProvider));
    EXPECT_FALSE(container.read(bookingsApiClientProvider));
}

}  // namespace
}  // namespace orvel::data
