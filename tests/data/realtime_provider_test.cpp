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
#include "support/SettingsKit.h"

namespace orvel::data {
using namespace orvel::test;

namespace {

// A receiver that records what it applies.
class RecordingSink final : public IncomingEnvelopeSink {
public:
    // Finishes without waiting on anything, so the id is recorded as soon as the delivery is
    // handed over.
    QCoro::Task<> applyIncomingMessage(DeliveredEnvelope envelope) override {
        applied << envelope.clientMsgId;
        co_return;
    }
    QStringList applied;
};

// Holds the identity as changeable state, so a test can sign out or switch device with setState
// while the container lives.
class SignedIn : public Notifier<std::optional<Identity>> {
public:
    std::optional<Identity> build(Ref&) override { return Identity{"u1", "d1"}; }
};
const NotifierProvider<SignedIn> signedIn(QStringLiteral("signedIn"));

// Wires the real client provider to test doubles for session and time, and to real settings kept
// in a temporary directory. The identity is watched, not read once, so a change of signedIn
// reaches the client provider.
struct RealtimeApp {
    explicit RealtimeApp(const ServerConfig& config) {
        // Built in the constructor body, when the members declared below already exist, since the
        // overrides take session, settings and the address of time.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            serverConfigProvider.overrideWithValue(config),
            pinConfigProvider.overrideWithValue(backendPins()),
            identityProvider.overrideWith([](Ref& ref) { return ref.watch(signedIn); }),
            sessionControllerProvider.overrideWithValue(session),
            settingsStoreProvider.overrideWithValue(settings),
            timersProvider.overrideWithValue(&time),
        });
    }
    // Member order matters here: preferences takes its path from this directory and settings wraps
    // preferences. Destruction runs in reverse, so the directory is removed last.
    QTemporaryDir dir;
    FakeTime time;
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(dir.filePath("prefs.json"));
    std::shared_ptr<SettingsStore> settings =
        std::make_shared<SettingsStore>(std::make_shared<AsyncPreferences>(preferences), QHash<QString, QJsonValue>{});
    std::shared_ptr<FakeSessionController> session = std::make_shared<FakeSessionController>();
    // Declared last so that it is destroyed first, while time, which it holds by plain pointer, is
    // still alive.
    std::unique_ptr<ProviderContainer> container;
};

TEST(RealtimeProvider, NoClientWithoutAServerOrWithoutAnIdentity) {
    RealtimeApp demo{ServerConfig{}};
    EXPECT_EQ(demo.container->read(tvkClientProvider), nullptr);
    RealtimeApp server{ServerConfig::fromOrigin("https://api.orvel.test:8081")};
    auto client = server.container->read(tvkClientProvider);
    ASSERT_TRUE(client);
    // The realtime address is derived from the origin: https becomes wss, port 8081 becomes 8082,
    // and the path is added.
    EXPECT_EQ(client->url(), QUrl("wss://api.orvel.test:8082/tvk/v1"));
    EXPECT_EQ(client->deviceId(), "d1");
    EXPECT_FALSE(client->pinned()) << "the host is not among the pinned ones";
    // Signing out makes the provider yield null on the next read, although the local pointer still
    // holds the earlier client.
    server.container->notifier(signedIn).setState(std::nullopt);
    EXPECT_EQ(server.container->read(tvkClientProvider), nullptr);
}

TEST(RealtimeProvider, SequenceTokenAndDeliveriesGoThroughTheApplicationsServices) {
    TestBackend backend;
    // Script for the first connection only. Each expect holds the script back until that frame
    // arrives, so the close with 4001 cannot come before the delivery is acknowledged.
    backend.wss().pushScript({ws::expect("hello"), ws::welcome("u1"),
                              ws::deliver({{"seq", 42},
                                           {"from", {{"user_id", "bob"}, {"device_id", "b1"}}},
                                           {"client_msg_id", "m42"},
                                           {"ciphertext", "T1JWMnt9"}}),
                              // the one acknowledging what the hello named, then the delivery's
                              ws::expect("ack"), ws::expect("ack"), ws::close(4001)});
    ServerConfig config = ServerConfig::fromOrigin(backend.httpsOrigin().toString());
    // The test backend has its own realtime address, so the one derived from the https origin is
    // replaced.
    config.realtimeUrl = backend.realtimeUrl();
    RealtimeApp app(config);
    awaitTask(app.settings->saveTvkSeq("u1", 41));                // as an earlier version kept it, one per user
    awaitTask(app.settings->saveIdentity(Identity{"u1", "d1"}));  // by this device
    // Moves 41 from tvk_seq.u1 to tvk_seq.u1|d1. It has to finish before the client connects,
    // because the hello takes since_seq from the device's number.
    awaitTask(upgradeSequenceKeys(app.settings));                 // at start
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
    // The round trip above makes this check meaningful: the delivery has arrived, yet the last
    // acknowledged number is still 41, not 42. The id is 2 because the hello was the client's
    // first frame.
    EXPECT_EQ(backend.wss().connection(0).received.at(1).dump(), R"({"id":2,"ack":{"up_to_seq":41}})")
        << "only what the hello named";
    EXPECT_EQ(app.settings->getInt("tvk_seq.u1|d1"), 41);
    auto sink = std::make_shared<RecordingSink>();
    // Offering a receiver releases the waiting delivery: m42 is applied, 42 is stored and the
    // second ack lets the script go on to its close.
    app.container->read(incomingEnvelopeHandoffProvider)->offer(sink);
    // The lost connection marks the end of that chain, so the checks below need no waits of their
    // own.
    ASSERT_TRUE(spinUntil([&] { return !client->connected(); }));
    EXPECT_EQ(sink->applied, QStringList{"m42"});
    EXPECT_EQ(app.settings->getInt("tvk_seq.u1|d1"), 42);
    // Read from the store beneath the settings, to show that the number was passed on and not just
    // held by the settings object.
    EXPECT_EQ(app.preferences->get("tvk_seq.u1|d1"), QJsonValue(42));
    EXPECT_FALSE(app.settings->containsKey("tvk_seq.u1")) << "the per-user number was taken over by its device";

    // 4001: the next hello carries a forcibly refreshed token.
    app.time.advance(app.time.nextDueIn());
    // Reconnecting waits on the fake clock, so it happens only because time was advanced to the
    // next due timer.
    ASSERT_TRUE(spinUntil([&] { return client->connected(); }));
    EXPECT_EQ(app.session->tokenRequests, (QStringList{"stored", "forced"}));
    EXPECT_EQ(backend.wss().connection(1).received.at(0)["hello"]["access_token"], "token-2");
    EXPECT_EQ(backend.wss().connection(1).received.at(0)["hello"]["since_seq"], 42);

    // A new sign-in of the same user (a new device) gives a new client that starts at 0; the old one
    // closes with 1000.
    app.container->notifier(signedIn).setState(Identity{"u1", "d2"});
    auto other = app.container->read(tvkClientProvider);
    EXPECT_NE(other, client);
    // Waits for the server to see the close, since the old client shuts down asynchronously after
    // the identity changes.
    ASSERT_TRUE(spinUntil([&] { return backend.wss().connection(1).closeCode.has_value(); }));
    EXPECT_EQ(backend.wss().connection(1).closeCode, 1000);
    Watched<void> second(other->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return second.done(); }));
    EXPECT_EQ(backend.wss().connection(2).received.at(0)["hello"]["device_id"], "d2");
    EXPECT_EQ(backend.wss().connection(2).received.at(0)["hello"]["since_seq"], 0);
    // Numbers are kept per device, so d2 starting at 0 leaves the 42 of d1 untouched.
    EXPECT_EQ(app.settings->getInt("tvk_seq.u1|d1"), 42);
}

}  // namespace

}  // namespace orvel::data

namespace orvel::data {
namespace {

// Each case starts with 500 under the per-user key of u1. Only the device in the stored identity
// may inherit it: d1 gets 500, a later d2 gets 0. Handing it to another device would make that
// device skip everything up to 500.
TEST(RealtimeProvider, AnEarlierVersionsPerUserNumberGoesOnlyToTheDeviceThatWroteIt) {
    struct Case {
        const char* name;
        std::optional<Identity> stored;  // the identity the earlier version left
        std::optional<qint64> own;       // a number the stored device already has
        // The number each device should read after the upgrade; 0 means it has none of its own.
        QList<std::pair<Identity, qint64>> expected;
    };
    // In the last row 3 wins although 500 is larger, so the upgrade never overwrites or takes the
    // maximum. In the fourth row the stored identity belongs to u2, so even the same device id d9
    // gives u1 nothing.
    const Case cases[] = {
        {"the stored device takes it over", Identity{"u1", "d1"}, std::nullopt, {{Identity{"u1", "d1"}, 500}}},
        {"a device that signs in later starts at 0", Identity{"u1", "d1"}, std::nullopt, {{Identity{"u1", "d2"}, 0}}},
        {"signed out at the update: nobody takes it", std::nullopt, std::nullopt, {{Identity{"u1", "d1"}, 0}}},
        {"another user's number is dropped", Identity{"u2", "d9"}, std::nullopt, {{Identity{"u1", "d9"}, 0}}},
        {"a device's own number wins", Identity{"u1", "d1"}, 3, {{Identity{"u1", "d1"}, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsKit kit;
        awaitTask(kit.store->setInt(SettingsStore::tvkSeqKey(QStringLiteral("u1")), 500));
        awaitTask(kit.store->saveIdentity(c.stored));
        if (c.own) awaitTask(kit.store->setInt(deviceSeqKey(QStringLiteral("u1"), QStringLiteral("d1")), *c.own));
        // Restarted so that the upgrade works from saved data, as it would at the start of the
        // application.
        kit.restart();
        awaitTask(upgradeSequenceKeys(kit.store));
        // The per-user key goes in every case, even when no device takes the number over, so a
        // later sign-in cannot pick it up.
        EXPECT_FALSE(kit.store->containsKey(SettingsStore::tvkSeqKey(QStringLiteral("u1"))));
        kit.restart();  // what reached the file
        for (const auto& [device, seq] : c.expected)
            EXPECT_EQ(awaitTask(readLastSeq(kit.store, device.userId, device.deviceId)), seq);
    }
}

}  // namespace
}  // namespace orvel::data
