// A lost session end to end: two installations of the program, each with its own settings, secure
// store, chat folder and container (the real sign-in, refresh and sign-out over the realtime
// connection and the chat store), against the test backend's relay.

#include "AccountWorld.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryOpener.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "data/net/OnlineStatus.h"
#include "data/realtime/RealtimeProviders.h"
#include "data/realtime/TvkClient.h"

namespace orvel::test {

using data::AppDatabase;
using data::ChatMessage;
using data::ConnectionType;
using data::ConnectivitySource;
using data::connectivitySourceProvider;
using data::MessageRow;
using data::OutboxRow;
using data::pinConfigProvider;
using data::secureStoreProvider;
using data::selectRows;
using data::ServerConfig;
using data::serverConfigProvider;
using data::TvkClient;
using data::tvkClientProvider;

namespace {

using account::phoneStepOf;
namespace ws = test::ws;

// Answers wifi to every query, so whether an installation tries to connect does not hang on the
// network of the machine that runs the test.
class WifiConnectivity : public ConnectivitySource {
public:
    QList<ConnectionType> current() override { return {ConnectionType::wifi}; }
};

// One program on one computer: its own settings, secure store and folder, with the backend and the
// fake clock shared with the other installation. The opener's lambda keeps `this`, so the object
// has to stay at its address; the declared destructor and the unique_ptr rule out both move and
// copy.
struct Installation {
    Installation(TestBackend& backend, FakeTime& time) {
        ServerConfig server = ServerConfig::fromOrigin(backend.httpsOrigin().toString());
        // The backend hands out its realtime URL separately from its HTTPS origin, so the value
        // derived from the origin is replaced before the config goes into the overrides.
        server.realtimeUrl = backend.realtimeUrl();
        std::vector<ProviderOverride> overrides{
            settingsStoreProvider.overrideWithValue(settingsKit.store),
            serverConfigProvider.overrideWithValue(server),
            pinConfigProvider.overrideWithValue(backendPins()),
            secureStoreProvider.overrideWithValue(secure),
            timersProvider.overrideWithValue(&time),
            connectivitySourceProvider.overrideWithValue(std::make_shared<WifiConnectivity>()),
            chats::chatRepositoryOpenerProvider.overrideWithValue(chats::makeChatRepositoryOpener(
                chats::StoreEnvironment{secure, [this] { return dir.path(); }, &time, &time})),
        };
        // Built in the constructor body because the overrides use settingsKit, secure and dir,
        // which are initialised by then.
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        container = &scope->container();
        // The callback ignores what it gets. Keeping the subscription is the point: the auth
        // controller has a listener from here until the destructor, across sign-out and the next
        // sign-in.
        subscription = container->listen(
            account::authControllerProvider, [](const auto&, const auto&) {}, true);
    }
    // Closes the subscription while its container still exists, then drops the scope while the
    // settings, the secure store and the folder are still there for providers that use them during
    // shutdown. After the reset `container` dangles.
    ~Installation() {
        subscription.close();
        scope.reset();
    }

    account::AuthController& auth() { return container->notifier(account::authControllerProvider); }
    AuthState state() { return container->read(account::authControllerProvider); }
    bool signedIn() { return account::signedInOf(state()) != nullptr; }
    // The state is copied into a local first, since `step` points into it. A nullopt means either
    // that there is no phone step or that the step carries no error.
    std::optional<QString> notice() {
        const AuthState s = state();
        const AuthPhoneStep* step = phoneStepOf(s);
        return step ? step->error : std::nullopt;
    }
    // Waits for the start-up to finish, then runs both phone steps. The code may be any text,
    // because the verify route below does not look at it. A failed ASSERT leaves just this
    // function, so the calling test goes on and fails at its next check.
    void signIn(const QString& phone) {
        ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); }));
        awaitTask(auth().startPhoneSignIn(phone, false));
        awaitTask(auth().verifyCode(QStringLiteral("0927")));
        ASSERT_TRUE(signedIn()) << account::describeState(state());
        repo();  // the chat list opens the store, which connects
    }
    // Asks the provider on each call and keeps nothing, so the helpers below read the repository
    // that is current at that moment, also after a second sign-in.
    std::shared_ptr<chats::ChatRepository> repo() {
        return awaitTask(container->readFuture(chats::chatRepositoryProvider));
    }
    std::shared_ptr<TvkClient> tvk() { return container->read(tvkClientProvider); }
    // A null client, which is what a lost session leaves behind, counts as not connected.
    bool connected() {
        const std::shared_ptr<TvkClient> client = tvk();
        return client && client->connected();
    }
    // The local `r` keeps the repository, and with it the database that the lambda refers to,
    // alive until the query has finished.
    std::vector<MessageRow> messages() {
        const std::shared_ptr<chats::ChatRepository> r = repo();
        AppDatabase& d = r->database();
        return awaitTask(d.run([&d](data::DbSession& s) { return selectRows(s, d.messages); }));
    }
    // Counts instead of looking for one match, so a message applied twice gives 2 and fails a
    // check for 1.
    int copiesOf(const QString& id) {
        int n = 0;
        for (const MessageRow& m : messages()) n += m.id == id;
        return n;
    }
    // A message written while the relay cannot take it shows up here as a row; the test waits for
    // the row to appear and later for it to go.
    std::vector<OutboxRow> outbox() {
        const std::shared_ptr<chats::ChatRepository> r = repo();
        AppDatabase& d = r->database();
        return awaitTask(d.run([&d](data::DbSession& s) { return selectRows(s, d.outbox); }));
    }

    SettingsKit settingsKit;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    QTemporaryDir dir;
    std::unique_ptr<ProviderScope> scope;
    // Borrowed from `scope`, which owns it.
    ProviderContainer* container = nullptr;
    ProviderSubscription subscription;
};

class LostSessionRoad : public ::testing::Test {
protected:
    void SetUp() override {
        account::installAccountSession();
        backend.enableRelay();
        // The phone number itself serves as the challenge id, so the verify route can tell who is
        // signing in without remembering anything between the two requests.
        backend.http().route("POST", "/id/v1/auth/phone/start", [](const RecordedRequest& r) {
            return TestResponse::json(200, {{"challenge_id", r.json().value("phone", "")}, {"code_length", 4}});
        });
        // Each sign-in is a new device of the phone's user, with tokens the relay knows.
        backend.http().route("POST", "/id/v1/auth/phone/verify", [this](const RecordedRequest& r) {
            // The number ending in 4567 is alice and whatever else arrives is bob, so a third user
            // would need a branch of their own.
            const std::string phone = r.json().value("challenge_id", "");
            const QString user = phone == "+79161234567" ? QStringLiteral("alice") : QStringLiteral("bob");
            // A missing entry starts at 0, so alice's first sign-in gives device alice-d1 with
            // token acc-alice-d1 and her second gives alice-d2. Token and device are registered
            // before the answer leaves, so the relay knows them when the client connects.
            const int n = ++signIns[user];
            const QString device = user + QStringLiteral("-d") + QString::number(n);
            const QString access = QStringLiteral("acc-") + device;
            backend.wss().setTokenUser(access, user);
            backend.wss().addDevice(user, device);
            return TestResponse::json(200, {{"access_token", access.toStdString()},
                                            {"refresh_token", ("ref-" + device).toStdString()},
                                            {"user_id", user.toStdString()},
                                            {"device_id", device.toStdString()}});
        });
    }
    // The current strings are shared by the whole process, so the next test starts in Russian.
    void TearDown() override { AppStrings::setCurrent(AppStrings::russian()); }

    // Lets fake time pass in small steps while the real work is quiet (timers set meanwhile fire too)
    // until `done`, at most 10 s of it.
    bool advanceUntil(const std::function<bool()>& done) { return advanceWhenQuiet(time, done, 10000); }
    // Runs what is due now (fake time standing still) until `done`.
    bool settleUntil(const std::function<bool()>& done) { return advanceWhenQuiet(time, done, 0); }
    // Goes through all connections the user ever had, not just the latest. A message sent once
    // before the session was lost and again after it would count 2.
    int sendsOf(const QString& userId, const QString& messageId) {
        int n = 0;
        for (int i = 0; i < backend.wss().connectionCount(); ++i) {
            if (backend.wss().connection(i).userId != userId) continue;
            for (const WsJson& frame : backend.wss().connection(i).framesOf(QStringLiteral("send")))
                n += frame["send"].value("client_msg_id", "") == messageId.toStdString();
        }
        return n;
    }

    // The installations are locals of the test body, so they are destroyed before the backend and
    // the clock they point to.
    TestBackend backend;
    FakeTime time;
    QHash<QString, int> signIns;
};

TEST_F(LostSessionRoad, TheServerForgetsEverySessionAndTheQueuedMessageGoesOutOnceOnTheNewDevices) {
    Installation alice(backend, time);
    Installation bob(backend, time);
    alice.signIn(QStringLiteral("9161234567"));
    bob.signIn(QStringLiteral("9161234568"));
    // No fake time passes here, so both connections have to come up without waiting for a timer.
    ASSERT_TRUE(settleUntil([&] { return alice.connected() && bob.connected(); }));

    const std::shared_ptr<chats::ChatRepository> aliceRepo = alice.repo();
    // The contact's id is the user id the verify route gives Bob, which is how the direct chat
    // reaches his devices.
    awaitTask(aliceRepo->upsertContact(
        chats::Contact{QStringLiteral("bob"), QStringLiteral("Боб"), std::nullopt, std::nullopt, false, false}));
    const QString chatId = awaitTask(aliceRepo->ensureDirectChat(QStringLiteral("bob")));
    const ChatMessage hello = awaitTask(aliceRepo->sendTextMessage(chatId, QStringLiteral("Привет")));
    // Bob has to store and acknowledge the first message before the session goes. His old device
    // then stands at 1, which makes the later check for 0 on the new device mean something.
    ASSERT_TRUE(spinUntil([&] { return bob.copiesOf(hello.id) == 1; }));
    ASSERT_TRUE(spinUntil([&] { return backend.wss().ackedSeq(QStringLiteral("bob-d1")) == 1; }));

    // The server forgets every session; the refresh each client tries at once is refused, after Alice
    // wrote one more message.
    TestResponse refused = TestResponse::json(401, {{"error", "invalid_refresh"}});
    // Holding the refusal keeps both clients signed in with a refresh under way. Without it the
    // sign-out could come before Alice's second message is written.
    refused.holdHead = true;
    backend.http().route("POST", "/id/v1/auth/refresh", refused);
    backend.wss().forgetSessions();
    ASSERT_TRUE(settleUntil([&] { return backend.http().requestsTo("/id/v1/auth/refresh").size() == 2; }))
        << "the first 4001 refreshes at once, on both";
    // Watched, not awaited: the test goes on once the outbox row exists, whether or not the send
    // has finished by then.
    Watched<ChatMessage> sending(aliceRepo->sendTextMessage(chatId, QStringLiteral("Ты тут?")));
    ASSERT_TRUE(spinUntil([&] { return alice.outbox().size() == 1; }));
    const QString waiting = alice.outbox().front().messageId;
    backend.http().releaseHeld();
    // The clock is fake, so an unchanged reading shows that sign-in was reached without any delay
    // having to run out.
    const qint64 before = time.now().toMSecsSinceEpoch();
    ASSERT_TRUE(spinUntil([&] { return !alice.signedIn() && !bob.signedIn(); })) << "both land on sign-in";
    EXPECT_EQ(time.now().toMSecsSinceEpoch(), before) << "at once, not after a back-off";
    EXPECT_EQ(alice.notice(), QStringLiteral("Сеанс завершён, войдите снова"));
    EXPECT_EQ(bob.notice(), QStringLiteral("Сеанс завершён, войдите снова"));
    EXPECT_FALSE(alice.tvk());

    // Bob signs in on a new device whose realtime connection waits; meanwhile Alice signs in again
    // and her queued message goes out, to Bob's new device among others.
    backend.wss().pushScript({ws::hold(), ws::automatic()});
    // Read before the sign-in, the count is also the index of the connection about to be made.
    const int bobsConnection = backend.wss().connectionCount();
    bob.signIn(QStringLiteral("9161234568"));
    // The count is tested first, so the connection is not looked up before it exists.
    ASSERT_TRUE(settleUntil([&] {
        return backend.wss().connectionCount() > bobsConnection &&
               !backend.wss().connection(bobsConnection).framesOf(QStringLiteral("hello")).isEmpty();
    }));
    const WsJson bobsHello =
        backend.wss().connection(bobsConnection).framesOf(QStringLiteral("hello")).front()["hello"];
    EXPECT_EQ(bobsHello.value("device_id", ""), "bob-d2");
    // The fallback of -1 makes a hello without the field fail instead of passing as 0.
    EXPECT_EQ(bobsHello.value("since_seq", -1), 0) << "a new device starts at 0, not at the old device's 1";

    alice.signIn(QStringLiteral("9161234567"));
    // The delivery to bob-d2 has to be on record before his connection is released; that makes it
    // a message queued for a device that was not yet online.
    ASSERT_TRUE(advanceUntil([&] { return backend.wss().deliveries(QStringLiteral("bob-d2")).size() == 1; }));
    backend.wss().releaseHeld();
    ASSERT_TRUE(advanceUntil([&] { return bob.copiesOf(waiting) == 1; })) << "received what was queued while offline";
    ASSERT_TRUE(advanceUntil([&] { return alice.outbox().empty(); }));

    // The count covers Alice's old connection as well as the new one, so nothing slipped out
    // before the session was lost.
    EXPECT_EQ(sendsOf(QStringLiteral("alice"), waiting), 1) << "sent once";
    EXPECT_EQ(alice.copiesOf(waiting), 1);
    EXPECT_EQ(bob.copiesOf(hello.id), 1) << "kept from before, not applied twice";
    // The first delivery to the new device is the waiting message, so the earlier one was not
    // replayed ahead of it.
    EXPECT_EQ(backend.wss().deliveries(QStringLiteral("bob-d2")).front()["client_msg_id"], waiting.toStdString());
}

}  // namespace
}  // namespace orvel::test
