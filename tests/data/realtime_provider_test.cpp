// The realtime client as its provider builds it: present only with a server and an identity, its
// sequence number kept per device in the settings ("tvk_seq.<user id>|<device id>"), tokens from the session,
// deliveries handed to whichever receiver is current.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "RealtimeHarness.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "data/net/NetProviders.h"
#include "data/realtime/RealtimeProviders.h"
#include "data/session/SessionProviders.h"
#include "support/FakeSession.h"

namespace orvel::data {
using namespace orvel::test;

namespace {

// A receiver that records what it applies.
class RecordingSink final : public IncomingEnvelopeSink {
public:
    QCoro::Task<> applyIncomingMessage(DeliveredEnvelope envelope) override {
        applied << envelope.clientMsgId;
        co_return;
    }
    QStringList applied;
};

class SignedIn : public Notifier<std::optional<Identity>> {
public:
    std::optional<Identity> build(Ref&) override { return Identity{"u1", "d1"}; }
};
const NotifierProvider<SignedIn> signedIn(QStringLiteral("signedIn"));

struct RealtimeApp {
    explicit RealtimeApp(const ServerConfig& config) {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            serverConfigProvider.overrideWithValue(config),
            pinConfigProvider.overrideWithValue(backendPins()),
            identityProvider.overrideWith([](Ref& ref) { return ref.watch(signedIn); }),
            sessionControllerProvider.overrideWithValue(session),
            settingsStoreProvider.overrideWithValue(settings),
            timersProvider.overrideWithValue(&time),
        });
    }
    QTemporaryDir dir;
    FakeTime time;
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(dir.filePath("prefs.json"));
    std::shared_ptr<SettingsStore> settings =
        std::make_shared<SettingsStore>(std::make_shared<AsyncPreferences>(preferences), QHash<QString, QJsonValue>{});
    std::shared_ptr<FakeSessionController> session = std::make_shared<FakeSessionController>();
    std::unique_ptr<ProviderContainer> container;
};

TEST(RealtimeProvider, NoClientWithoutAServerOrWithoutAnIdentity) {
    RealtimeApp demo{ServerConfig{}};
    EXPECT_EQ(demo.container->read(tvkClientProvider), nullptr);
    RealtimeApp server{ServerConfig::fromOrigin("https://api.orvel.test:8081")};
    auto client = server.container->read(tvkClientProvider);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->url(), QUrl("wss://api.orvel.test:8082/tvk/v1"));
    EXPECT_EQ(client->deviceId(), "d1");
    EXPECT_FALSE(client->pinned()) << "the host is not among the pinned ones";
    server.container->notifier(signedIn).setState(std::nullopt);
    EXPECT_EQ(server.container->read(tvkClientProvider), nullptr);
}

TEST(RealtimeProvider, SequenceTokenAndDeliveriesGoThroughTheApplicationsServices) {
    TestBackend backend;
    backend.wss().pushScript({ws::expect("hello"), ws::welcome("u1"),
                              ws::deliver({{"seq", 42},
                                           {"from", {{"user_id", "bob"}, {"device_id", "b1"}}},
                                           {"client_msg_id", "m42"},
                                           {"ciphertext", "T1JWMnt9"}}),
                              ws::expect("ack"), ws::close(4001)});
    ServerConfig config = ServerConfig::fromOrigin(backend.httpsOrigin().toString());
    config.realtimeUrl = backend.realtimeUrl();
    RealtimeApp app(config);
    awaitTask(app.settings->saveTvkSeq("u1", 41));  // as an earlier version kept it, one per user
    auto client = app.container->read(tvkClientProvider);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->pinned());

    Watched<void> connecting(client->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return connecting.done(); }));
    const WsJson hello = backend.wss().connection(0).received.at(0);
    EXPECT_EQ(hello["hello"]["since_seq"], 41);
    EXPECT_EQ(hello["hello"]["access_token"], "token-1");
    EXPECT_EQ(hello["hello"]["device_id"], "d1");

    // Nothing is applied or acknowledged until a receiver is there.
    ASSERT_TRUE(backend.wss().roundTrip(0)) << "the delivery has reached the client";
    EXPECT_EQ(app.settings->getInt("tvk_seq.u1|d1"), 41);
    auto sink = std::make_shared<RecordingSink>();
    app.container->read(incomingEnvelopeHandoffProvider)->offer(sink);
    ASSERT_TRUE(spinUntil([&] { return !client->connected(); }));
    EXPECT_EQ(sink->applied, QStringList{"m42"});
    EXPECT_EQ(app.settings->getInt("tvk_seq.u1|d1"), 42);
    EXPECT_EQ(app.preferences->get("tvk_seq.u1|d1"), QJsonValue(42));
    EXPECT_FALSE(app.settings->containsKey("tvk_seq.u1")) << "the per-user number was taken over by the device";

    // 4001: the next hello carries a forcibly refreshed token.
    app.time.advance(app.time.nextDueIn());
    ASSERT_TRUE(spinUntil([&] { return client->connected(); }));
    EXPECT_EQ(app.session->tokenRequests, (QStringList{"stored", "forced"}));
    EXPECT_EQ(backend.wss().connection(1).received.at(0)["hello"]["access_token"], "token-2");
    EXPECT_EQ(backend.wss().connection(1).received.at(0)["hello"]["since_seq"], 42);

    // A new sign-in of the same user (a new device) gives a new client that starts at 0; the old one
    // closes with 1000.
    app.container->notifier(signedIn).setState(Identity{"u1", "d2"});
    auto other = app.container->read(tvkClientProvider);
    EXPECT_NE(other, client);
    ASSERT_TRUE(spinUntil([&] { return backend.wss().connection(1).closeCode.has_value(); }));
    EXPECT_EQ(backend.wss().connection(1).closeCode, 1000);
    Watched<void> second(other->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return second.done(); }));
    EXPECT_EQ(backend.wss().connection(2).received.at(0)["hello"]["device_id"], "d2");
    EXPECT_EQ(backend.wss().connection(2).received.at(0)["hello"]["since_seq"], 0);
    EXPECT_EQ(app.settings->getInt("tvk_seq.u1|d1"), 42);
}

}  // namespace

}  // namespace orvel::data
