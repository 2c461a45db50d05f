/*
 * Assembles a complete messaging client for one user: an API client, a realtime client, a
 * transport over both and a repository with its database, all on one fake clock. The realtime
 * client is created before the repository, so its callbacks reach the repository through a shared
 * handoff that is filled once the database is open. The sequence number they store is kept in the
 * installation and given back when the client asks where to resume.
 */
#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryOpener.h"
#include "core/async/Spawn.h"
#include "core/storage/SecureStore.h"
#include "data/net/ApiClient.h"
#include "data/realtime/TvkClient.h"
#include "data/store/Handoff.h"
#include "data/tls/NetPolicy.h"
#include "data/transport/DeviceDirectory.h"
#include "data/transport/TvkTransport.h"
#include "support/AwaitTask.h"
#include "support/BackendPins.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/StoreTesting.h"
#include "support/TestBackend.h"

namespace orvel::test {

// The pointer is taken by value, so the coroutine frame keeps the repository alive until the flush
// ends, although the caller does not wait for it.
inline QCoro::Task<> flushQuietly(std::shared_ptr<chats::ChatRepository> repo) { co_await repo->flushOutbox(); }

// Where an installation finds the backend (a child process has no backend object of its own).
struct RelayEndpoint {
    QUrl https;
    QUrl wss;
    data::PinConfigPtr pins;
    static RelayEndpoint of(TestBackend& backend) {
        return {backend.httpsOrigin(), backend.realtimeUrl(), backendPins()};
    }
};

// With `later`, a test can set seq or onSeq before the first connection is opened.
enum class RelayConnect { atOnce, later };

// One signed-in installation: the repository opened the way the store opens it, over the realtime
// transport, with deliveries handed in runs to whichever repository is current and a flush on every
// connect.
struct RelayInstallation {
    RelayInstallation(TestBackend& backend, FakeTime& time, QString user, QString device,
                      RelayConnect when = RelayConnect::atOnce)
        : RelayInstallation(RelayEndpoint::of(backend), time, std::move(user), std::move(device)) {
        // The delegated constructor has already set token and userId. The token is registered
        // before connect() so that the backend can match it to the user; the constructor that
        // takes an endpoint leaves this to its caller.
        backend.wss().setTokenUser(token, userId);
        if (when == RelayConnect::atOnce) connect();
    }
    // `folder`: where the database lives (a fresh temporary folder when empty); its key is fixed, so a
    // later installation of the same user opens the same file. Connects only on connect().
    RelayInstallation(const RelayEndpoint& endpoint, FakeTime& time, QString user, QString device, QString folder = {})
        : userId(std::move(user)),
          deviceId(std::move(device)),
          token(QStringLiteral("tok-") + userId),
          folder_(folder.isEmpty() ? dir.path() : folder) {
        // Each installation has its own secure store, so the key is put in before the opener runs,
        // even when the folder already holds a database. For user u1 the entry is orvel.dbkey.u1.
        secure->entries.insert(QStringLiteral("orvel.dbkey.") + userId, kTestDbKey);
        data::ApiClient::Options api;
        api.baseUrl = endpoint.https;
        api.readAccessToken = [t = token]() -> QCoro::Task<std::optional<QString>> { co_return t; };
        api.httpClient = data::httpClientForPolicy(endpoint.pins, endpoint.https, time);
        api.timers = &time;
        apiClient = std::make_shared<data::ApiClient>(std::move(api));

        data::TvkClient::Options o;
        o.url = endpoint.wss;
        o.deviceId = deviceId;
        o.pinned = true;
        o.timers = &time;
        // A constant instead of random numbers keeps the client's behaviour the same from run to
        // run.
        o.random = [] { return 0.5; };
        o.connector = data::connectorForPolicy(endpoint.wss, endpoint.pins, time).connector;
        o.accessTokenSource = [t = token](bool) -> QCoro::Task<QString> { co_return t; };
        o.sinceSeqSource = [this]() -> QCoro::Task<qint64> { co_return seq; };
        // seq is updated before onSeq runs, so the hook already sees the new value; seqWrites
        // counts calls, including those that repeat a number.
        o.storeSeq = [this](qint64 s) -> QCoro::Task<> {
            seq = s;
            ++seqWrites;
            if (onSeq) onSeq(s);
            co_return;
        };
        // The handoff pointer is copied into the callback, and the local shared pointer keeps the
        // repository alive while the batch is applied.
        o.onDeliverBatch = [handoff = handoff](std::vector<data::DeliveredEnvelope> run,
                                               data::ReadAheadPtr ahead) -> QCoro::Task<data::DeliveryBatchOutcome> {
            const std::shared_ptr<chats::ChatRepository> repo = co_await handoff->take();
            data::DeliveryBatchOutcome outcome = co_await repo->applyIncomingBatch(std::move(run), std::move(ahead));
            co_return outcome;
        };
        // This callback is not a coroutine and cannot wait for a repository as a delivery does, so
        // it answers null while none is current.
        o.onReadAhead = [handoff = handoff](const std::vector<data::DeliveredEnvelope>& run) -> data::ReadAheadPtr {
            const std::shared_ptr<chats::ChatRepository> repo = handoff->current();
            return repo ? repo->readIncomingAhead(run) : nullptr;
        };
        o.decoderSource = [handoff = handoff]() -> std::shared_ptr<const data::EnvelopeDecoder> {
            const std::shared_ptr<chats::ChatRepository> repo = handoff->current();
            return repo ? repo->envelopeDecoder() : nullptr;
        };
        // The order follows the dependencies: the transport needs the realtime client, and the
        // opener needs the transport.
        tvk = data::TvkClient::create(std::move(o));
        transport = std::make_shared<data::TvkTransport>(false, tvk, userId, deviceId,
                                                         std::make_shared<data::DeviceDirectory>(apiClient));
        const chats::ChatRepositoryOpener opener =
            chats::makeChatRepositoryOpener(chats::StoreEnvironment{secure, [this] { return folder_; }, &time, &time});
        // The constructor waits for the database to open and offers the repository before any
        // connect(), so the first delivery already finds one.
        repo = awaitTask(opener(userId, transport));
        handoff->offer(repo);
        // The lambda keeps its own reference to this repository and flushes it even if another is
        // offered later. Losing the connection starts no flush.
        QObject::connect(tvk.get(), &data::TvkClient::connectedChanged, tvk.get(), [r = repo](bool connected) {
            if (connected) spawn(flushQuietly(r), QStringLiteral("test"));
        });
    }
    // The realtime client closes first, so that deliveries end before the repository they are
    // applied to is closed. The API client, which the device directory uses, goes last.
    ~RelayInstallation() {
        awaitTask(tvk->closeTvkClient());
        awaitTask(repo->close());
        apiClient->close();
    }
    // Several callbacks hold `this`, so the object must stay where it was built; deleting the copy
    // operations also leaves it without move operations.
    RelayInstallation(const RelayInstallation&) = delete;
    RelayInstallation& operator=(const RelayInstallation&) = delete;

    // Opens the realtime connection (hello with since_seq = seq).
    void connect() { spawn(tvk->ensureTvkConnected(), QStringLiteral("test")); }

    // What the store holds: the messages in the order they were sent, the outbox, one chat.
    std::vector<data::MessageRow> messages() { return messageRows(repo->database()); }
    std::optional<data::MessageRow> message(const QString& id) { return messageRow(repo->database(), id); }
    std::vector<data::OutboxRow> outbox() { return outboxRows(repo->database()); }
    std::optional<data::ChatRow> chat(const QString& id) { return chatRow(repo->database(), id); }

    // Members are initialised in this order: token needs userId, and folder_ may need dir. Since
    // dir is declared before repo, the temporary folder is removed only after the repository
    // pointer is released.
    QString userId, deviceId, token;
    QTemporaryDir dir;
    QString folder_;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<data::Handoff<chats::ChatRepository>> handoff =
        std::make_shared<data::Handoff<chats::ChatRepository>>();
    std::shared_ptr<data::ApiClient> apiClient;
    std::shared_ptr<data::TvkClient> tvk;
    std::shared_ptr<data::TvkTransport> transport;
    std::shared_ptr<chats::ChatRepository> repo;
    qint64 seq = 0;
    int seqWrites = 0;
    std::function<void(qint64)> onSeq;
};

}  // namespace orvel::test
