// The chat repository provider over its transports, end to end: demo mode on the local sink with the
// sample chats, a server without a realtime path keeping messages in the outbox, and the main road over
// real sockets: A's messages, queued while the server is down, reach B in order through the relay.

#include <gtest/gtest.h>

#include "RealtimeHarness.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "data/net/NetProviders.h"
#include "data/realtime/RealtimeProviders.h"
#include "data/session/SessionProviders.h"
#include "data/transport/TvkTransport.h"
#include "support/FakeSession.h"
#include "support/InMemorySecureStore.h"
#include "support/StoreTesting.h"

namespace orvel::data {
using namespace orvel::test;

namespace {

// One account's application container over a temporary folder, fake time and the test backend.
struct Account {
    // Without a config the provider still gets a default ServerConfig, so "no server" is an empty
    // config, not a missing override. The lambdas capture `this` and the container keeps pointers
    // to `time`, so an Account has to stay at one address for its whole life.
    explicit Account(std::optional<ServerConfig> config, std::optional<Identity> identity = std::nullopt,
                     std::shared_ptr<ApiClient> api = nullptr) {
        // `time` goes in both as the clock and as the timers, so advancing it moves timestamps and
        // back-off timers together.
        std::vector<ProviderOverride> overrides = {
            chats::chatRepositoryOpenerProvider.overrideWithValue(chats::makeChatRepositoryOpener(
                chats::StoreEnvironment{secure, [this] { return dir.path(); }, &time, &time})),
            settingsStoreProvider.overrideWithValue(settings),
            clockProvider.overrideWithValue([this] { return time.now(); }),
            timersProvider.overrideWithValue(&time),
            identityProvider.overrideWithValue(identity),
            sessionControllerProvider.overrideWithValue(session),
            pinConfigProvider.overrideWithValue(backendPins()),
            serverConfigProvider.overrideWithValue(config.value_or(ServerConfig{})),
        };
        // No config forces a null API client. A config without `api` leaves the provider alone, so
        // the container builds its own client, while a given `api` replaces it.
        if (!config || api) overrides.push_back(apiClientProvider.overrideWithValue(api));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Reading the provider opens the store and attaches the transport, so whatever the transport
    // depends on, such as the session's token, must be set before the first call.
    std::shared_ptr<chats::ChatRepository> repository() {
        return awaitTask(container->readFuture(chats::chatRepositoryProvider));
    }

    // What the repository's send road stores: the pending message and its outbox row.
    void queue(chats::ChatRepository& repo, const QString& chat, const QString& id, const QString& author) {
        AppDatabase& db = repo.database();
        const DbDateTime now = DbDateTime::fromQDateTime(time.now());
        // One transaction writes the message and its outbox row, so a flush cannot find one
        // without the other. Both carry the same `now`.
        awaitTask(db.transaction([&db, chat, id, author, now](DbSession& s) {
            // Several messages can go to one chat, as in the relay test, so the chat row is
            // inserted only the first time.
            if (s.count(db.chats, db.chats.id().equals(chat)) == 0)
                insertRow(s, db.chats, chatsCompanionForInsert(chat, chat, ChatKind::personal));
            insertRow(s, db.messages, messagesCompanionForInsert(id, chat, author, "hi", now, MessageStatus::pending));
            insertRow(s, db.outbox, outboxCompanionForInsert(id, chat, "ORV2{\"text\":{\"body\":\"hi\"}}", now, now));
        }));
    }
    // No filter is applied, so an empty result means that nothing at all is left to send.
    std::vector<OutboxRow> rows(chats::ChatRepository& repo) {
        AppDatabase& db = repo.database();
        return awaitTask(db.run([&db](DbSession& s) { return selectRows(s, db.outbox); }));
    }
    MessageStatus status(chats::ChatRepository& repo, const QString& id) {
        AppDatabase& db = repo.database();
        // `.at(0)` throws when no message has this id, which fails the test instead of reading
        // past the end of an empty result.
        return awaitTask(db.run([&db, id](DbSession& s) {
                   return selectRows(s, db.messages, {db.messages.id().equals(id), {}, {}});
               }))
            .at(0)
            .status;
    }

    // Members initialise in declaration order and before the constructor body: `preferences` needs
    // the folder's path and `settings` needs `preferences`, so this order must stay.
    QTemporaryDir dir;
    FakeTime time{QDateTime(QDate(2026, 12, 15), QTime(12, 0))};
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(dir.filePath("prefs.json"));
    std::shared_ptr<SettingsStore> settings =
        std::make_shared<SettingsStore>(std::make_shared<AsyncPreferences>(preferences), QHash<QString, QJsonValue>{});
    std::shared_ptr<FakeSessionController> session = std::make_shared<FakeSessionController>();
    // Declared last and so destroyed first, while the folder, the fake time and the stores that
    // its overrides refer to still exist.
    std::unique_ptr<ProviderContainer> container;
};

// With no server the flush itself completes the send: it reports one message, removes the outbox
// row and marks the message sent.
TEST(TransportRoad, WithoutAServerTheLocalSinkTakesMessagesAndTheSampleChatsAreThere) {
    Account demo(std::nullopt);
    auto repo = demo.repository();
    EXPECT_TRUE(dynamic_cast<LocalTransport*>(repo->transport().get()));
    AppDatabase& db = repo->database();
    // Counted before `queue`, which may add a chat row of its own and change the total.
    EXPECT_EQ(awaitTask(db.run([&db](DbSession& s) { return s.count(db.chats); })), 6);
    demo.queue(*repo, "dm:me:x", "n1", "me");
    EXPECT_EQ(awaitTask(chats::flushChatOutbox(*repo)), 1);
    EXPECT_TRUE(demo.rows(*repo).empty());
    EXPECT_EQ(demo.status(*repo, "n1"), MessageStatus::sent);
    EXPECT_EQ(demo.container->read(tvkClientProvider), nullptr) << "no realtime client without a server";
}

// The account has a server address but no identity, so no realtime path can be built. The
// transport reports itself unavailable, and the flush must leave the work in place.
TEST(TransportRoad, WithAServerButNoRealtimePathMessagesWaitInTheOutbox) {
    Account signedOut(ServerConfig::fromOrigin("https://api.orvel.test"));
    auto repo = signedOut.repository();
    EXPECT_FALSE(repo->transport()->isAvailable());
    EXPECT_FALSE(dynamic_cast<LocalTransport*>(repo->transport().get())) << "never the local sink with a server";
    AppDatabase& db = repo->database();
    EXPECT_EQ(awaitTask(db.run([&db](DbSession& s) { return s.count(db.chats); })), 0) << "no sample chats";
    signedOut.queue(*repo, "dm:me:x", "n1", "me");
    // Nothing goes out, yet the attempt leaves a trace: the row stays with "offline" as its last
    // error, and the message stays pending rather than failed, so a later flush can still send it.
    EXPECT_EQ(awaitTask(chats::flushChatOutbox(*repo)), 0);
    ASSERT_EQ(signedOut.rows(*repo).size(), 1u);
    EXPECT_EQ(signedOut.rows(*repo)[0].lastError, QStringLiteral("offline"));
    EXPECT_EQ(signedOut.status(*repo, "n1"), MessageStatus::pending);
}

// B runs on real timers and stays connected throughout, while A runs on fake time, which lets the
// test decide when A's back-off ends. The sockets are real, so each wait spins until its condition
// holds.
TEST(TransportRoad, MessagesQueuedWhileTheServerIsDownReachThePeerInOrderOnceItIsUp) {
    TestBackend backend;
    backend.enableRelay();
    TestWssServer& wss = backend.wss();
    wss.setTokenUser("tok-a", "a");
    wss.setTokenUser("tok-b", "b");

    RealClient b(backend, "tok-b", "b1", systemTimers());
    Watched<void> bUp(b.client->ensureTvkConnected());
    // B has to be connected before the refusals are scripted, or B's own connection would use one
    // of them up.
    ASSERT_TRUE(spinUntil([&] { return bUp.done(); }));

    // A's first two connections are refused: the server is down for A.
    wss.pushScript({ws::abort()});
    wss.pushScript({ws::abort()});
    ServerConfig config = ServerConfig::fromOrigin(backend.httpsOrigin().toString());
    config.realtimeUrl = backend.realtimeUrl();
    ApiClient::Options options;
    options.baseUrl = backend.httpsOrigin();
    // The token is the one registered for user "a" above, so the server can tie A's connection to
    // that user.
    options.readAccessToken = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok-a"); };
    options.httpClient = httpClientForPolicy(backendPins(), backend.httpsOrigin());
    auto api = std::make_shared<ApiClient>(std::move(options));
    Account a(config, Identity{"a", "a1"}, api);
    // Set before `repository()` builds the transport, since A's first connection attempt follows
    // without any further call from the test.
    a.session->accessToken = QStringLiteral("tok-a");
    auto repo = a.repository();
    auto* transport = dynamic_cast<TvkTransport*>(repo->transport().get());
    ASSERT_TRUE(transport) << "the realtime path with a client, an identity and the main API client";
    EXPECT_NO_THROW(requireSecureTransport(*transport));
    auto client = transport->client();
    // The transport and the rest of the application share one client, so the connection state
    // watched below is the transport's own.
    EXPECT_EQ(client, a.container->read(tvkClientProvider));
    // Refused connections count too: B's connection is the first and A's refused attempt the
    // second.
    ASSERT_TRUE(spinUntil([&] { return wss.connectionCount() == 2; })) << "A's first connect";

    for (const char* id : {"a-1", "a-2", "a-3"}) a.queue(*repo, "dm:a:b", QString::fromLatin1(id), "a");
    // The flush stops at the first row it cannot send. Row 0 records "offline" while row 1 still
    // has 0 attempts, so a later message cannot overtake an earlier one.
    EXPECT_EQ(awaitTask(chats::flushChatOutbox(*repo)), 0);
    std::vector<OutboxRow> queued = a.rows(*repo);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].lastError, QStringLiteral("offline"));
    EXPECT_EQ(queued[1].attempts, 0);

    // The server comes up: A reconnects after its back-off, flushes, and its rows go out in order.
    ASSERT_TRUE(spinUntil([&] {
        // Fake time jumps straight to the next timer, but only when it is due within 3000, so
        // timers set further ahead do not fire. The second refusal needs another round of this
        // before A gets through.
        if (!client->connected() && a.time.pendingTimers() > 0 && a.time.nextDueIn() <= 3000)
            a.time.advance(a.time.nextDueIn());
        return client->connected();
    })) << "connections "
        << wss.connectionCount();
    ASSERT_TRUE(spinUntil([&] {
        if (a.time.pendingTimers() > 0 && a.time.nextDueIn() <= 3000) a.time.advance(a.time.nextDueIn());
        // Both ends are awaited, because B applying a message and A clearing its outbox row happen
        // on different sides of the relay.
        return b.applied.size() >= 3 && a.rows(*repo).empty();
    })) << "applied "
        << b.applied.join(",").toStdString() << ", rows left " << a.rows(*repo).size();
    EXPECT_EQ(b.applied, (QStringList{"a-1", "a-2", "a-3"}));
    for (const char* id : {"a-1", "a-2", "a-3"})
        EXPECT_EQ(a.status(*repo, QString::fromLatin1(id)), MessageStatus::sent);
    // Sending to user "b" made the transport learn that user's devices, and the answer is kept in
    // its cache.
    EXPECT_EQ(transport->deviceCache().value("b"), QStringList{"b1"});
    // B connected before A, so the newest connection is A's: with B, two refusals and one success
    // there are 4 connections, and this reads index 3.
    for (const WsJson& frame : wss.connection(wss.connectionCount() - 1).framesOf("send"))
        EXPECT_EQ(frame["send"]["recipients"][0]["device_id"], "b1");
}

}  // namespace

// The server follows a fixed script: greet, deliver one message with sequence 7, then wait for the
// acknowledgement and hold the connection open.
TEST(TransportRoad, DeliveriesReachTheCurrentRepositoryAndAreAcknowledgedOnceStored) {
    TestBackend backend;
    // The Cyrillic body shows that the text survives base64 transport and storage as UTF-8.
    const QByteArray packet = QByteArrayLiteral("ORV2{\"text\":{\"body\":\"Привет\"}}");
    backend.wss().pushScript({ws::expect("hello"), ws::welcome("b"),
                              ws::deliver({{"seq", 7},
                                           {"from", {{"user_id", "a"}, {"device_id", "a1"}}},
                                           {"client_msg_id", "m7"},
                                           {"conversation_id", "dm:a:b"},
                                           {"ciphertext", packet.toBase64().toStdString()}}),
                              ws::expect("ack"), ws::hold()});
    ServerConfig config = ServerConfig::fromOrigin(backend.httpsOrigin().toString());
    config.realtimeUrl = backend.realtimeUrl();
    ApiClient::Options options;
    options.baseUrl = backend.httpsOrigin();
    options.readAccessToken = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok-b"); };
    options.httpClient = httpClientForPolicy(backendPins(), backend.httpsOrigin());
    Account b(config, Identity{"b", "b1"}, std::make_shared<ApiClient>(std::move(options)));
    auto repo = b.repository();
    AppDatabase& db = repo->database();
    // Each call queries the database again, so the spin below sees the row as soon as it is
    // committed.
    auto stored = [&db] { return awaitTask(db.run([&db](DbSession& s) { return selectRows(s, db.messages); })); };
    ASSERT_TRUE(spinUntil([&] { return !stored().empty(); })) << "the provider's repository receives the delivery";
    EXPECT_EQ(stored().at(0).body, QStringLiteral("Привет"));
    // The acknowledgement is a separate step after storing, so it needs its own wait.
    ASSERT_TRUE(spinUntil([&] { return !backend.wss().connection(0).framesOf("ack").empty(); }));
    EXPECT_EQ(backend.wss().connection(0).framesOf("ack").at(0)["ack"]["up_to_seq"], 7);
    // The key combines user and device, so another device of the same user would keep its own
    // position.
    EXPECT_EQ(b.settings->getInt(deviceSeqKey(QStringLiteral("b"), QStringLiteral("b1"))), 7) << "kept for this device";
}

}  // namespace orvel::data
