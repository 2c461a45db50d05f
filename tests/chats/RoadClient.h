#pragma once

// One signed-in installation against the test backend: its own identity, encrypted database,
// realtime connection and device lookup, wired the way the store wires them.

#include <QTemporaryDir>
#include <stdexcept>

#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryOpener.h"
#include "data/net/ApiClient.h"
#include "data/realtime/TvkClient.h"
#include "data/store/Handoff.h"
#include "data/tls/NetPolicy.h"
#include "data/transport/DeviceDirectory.h"
#include "data/transport/TvkTransport.h"
#include "foundation/async/Spawn.h"
#include "foundation/storage/SecureStore.h"
#include "support/AwaitTask.h"
#include "support/FakeSession.h"
#include "support/FakeTime.h"
#include "support/TestBackend.h"

namespace orvel::test {

inline PinConfigPtr backendPins() {
    return std::make_shared<const PinConfig>(QStringList{test::TestBackend::rootPem()},
                                             QSet<QString>{QStringLiteral("127.0.0.1")});
}

inline QCoro::Task<> flushQuietly(std::shared_ptr<ChatRepository> repo) { co_await repo->flushOutbox(); }

// One signed-in installation: the repository opened the way the store opens it, over the realtime
// transport, with deliveries handed to whichever repository is current and a flush on every connect.
// Where a client finds the backend (a child process has no backend object of its own).
struct RoadEndpoint {
    QUrl https;
    QUrl wss;
    PinConfigPtr pins;
    static RoadEndpoint of(TestBackend& backend) {
        return {backend.httpsOrigin(), backend.realtimeUrl(), backendPins()};
    }
};

struct Client {
    Client(test::TestBackend& backend, test::FakeTime& time, QString user, QString device)
        : Client(RoadEndpoint::of(backend), time, std::move(user), std::move(device)) {
        backend.wss().setTokenUser(token, userId);
    }
    // `folder`: where the database lives (a fresh temporary folder when empty); its key is fixed, so a
    // later client of the same user opens the same file.
    Client(const RoadEndpoint& endpoint, test::FakeTime& time, QString user, QString device, QString folder = {})
        : userId(std::move(user)), deviceId(std::move(device)), token(QStringLiteral("tok-") + userId),
          folder_(folder.isEmpty() ? dir.path() : folder) {
        secure->entries.insert(QStringLiteral("orvel.dbkey.") + userId,
                               QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"));
        ApiClient::Options api;
        api.baseUrl = endpoint.https;
        api.readAccessToken = [t = token]() -> QCoro::Task<std::optional<QString>> { co_return t; };
        api.httpClient = httpClientForPolicy(endpoint.pins, endpoint.https, time);
        api.timers = &time;
        apiClient = std::make_shared<ApiClient>(std::move(api));

        TvkClient::Options o;
        o.url = endpoint.wss;
        o.deviceId = deviceId;
        o.pinned = true;
        o.timers = &time;
        o.random = [] { return 0.5; };
        o.connector = connectorForPolicy(endpoint.wss, endpoint.pins, time).connector;
        o.accessTokenSource = [t = token](bool) -> QCoro::Task<QString> { co_return t; };
        o.sinceSeqSource = [this]() -> QCoro::Task<qint64> { co_return seq; };
        o.storeSeq = [this](qint64 s) -> QCoro::Task<> {
            seq = s;
            ++seqWrites;
            if (onSeq) onSeq(s);
            co_return;
        };
        o.onDeliverBatch = [handoff = handoff](std::vector<DeliveredEnvelope> run) -> QCoro::Task<DeliveryBatchOutcome> {
            const std::shared_ptr<ChatRepository> repo = co_await handoff->take();
            DeliveryBatchOutcome outcome = co_await repo->applyIncomingBatch(std::move(run));
            co_return outcome;
        };
        tvk = TvkClient::create(std::move(o));
        transport = std::make_shared<TvkTransport>(false, tvk, userId, deviceId,
                                                   std::make_shared<DeviceDirectory>(apiClient));
        const ChatRepositoryOpener opener =
            makeChatRepositoryOpener(StoreEnvironment{secure, [this] { return folder_; }, &time, &time});
        repo = awaitTask(opener(userId, transport));
        handoff->offer(repo);
        QObject::connect(tvk.get(), &TvkClient::connectedChanged, tvk.get(), [r = repo](bool connected) {
            if (connected) spawn(flushQuietly(r), QStringLiteral("test"));
        });
    }
    // Opens the realtime connection (hello with since_seq = seq).
    void connect() { spawn(tvk->ensureTvkConnected(), QStringLiteral("test")); }
    ~Client() {
        awaitTask(tvk->closeTvkClient());
        awaitTask(repo->close());
        apiClient->close();
    }

    std::vector<MessageRow> messages() {
        AppDatabase& d = repo->database();
        return awaitTask(d.run([&d](db::DbSession& s) { return selectRows(s, d.messages, {std::nullopt, {d.messages.sentAt().ascending()}, {}}); }));
    }
    std::optional<MessageRow> message(const QString& id) {
        for (const MessageRow& m : messages())
            if (m.id == id) return m;
        return std::nullopt;
    }
    std::vector<OutboxRow> outbox() {
        AppDatabase& d = repo->database();
        return awaitTask(d.run([&d](db::DbSession& s) { return selectRows(s, d.outbox); }));
    }
    std::optional<ChatRow> chat(const QString& id) {
        AppDatabase& d = repo->database();
        const auto rows = awaitTask(d.run([&d, id](db::DbSession& s) { return selectRows(s, d.chats, {d.chats.id().equals(id), {}, 1}); }));
        if (rows.empty()) return std::nullopt;
        return rows.front();
    }

    QString userId, deviceId, token;
    QTemporaryDir dir;
    QString folder_;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<Handoff<ChatRepository>> handoff = std::make_shared<Handoff<ChatRepository>>();
    std::shared_ptr<ApiClient> apiClient;
    std::shared_ptr<TvkClient> tvk;
    std::shared_ptr<TvkTransport> transport;
    std::shared_ptr<ChatRepository> repo;
    qint64 seq = 0;
    int seqWrites = 0;
    std::function<void(qint64)> onSeq;
};

// Connects both clients and gives `from` the direct chat with `to`, known as a contact named `name`;
// answers the chat id.
inline QString connectWithChat(Client& from, Client& to, const QString& name) {
    from.connect();
    to.connect();
    if (!spinUntil([&] { return from.tvk->connected() && to.tvk->connected(); }))
        throw std::runtime_error("the clients did not connect");
    awaitTask(from.repo->upsertContact(Contact{to.userId, name, std::nullopt, std::nullopt, false, false}));
    return awaitTask(from.repo->ensureDirectChat(to.userId));
}

}  // namespace orvel::test
