#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <memory>

#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryOpener.h"
#include "data/net/ApiClient.h"
#include "data/realtime/TvkClient.h"
#include "data/store/Handoff.h"
#include "data/tls/NetPolicy.h"
#include "data/transport/DeviceDirectory.h"
#include "data/transport/TvkTransport.h"
#include "core/async/Spawn.h"
#include "core/storage/SecureStore.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/TestBackend.h"

namespace orvel::test {

inline PinConfigPtr backendPins() {
    return std::make_shared<const PinConfig>(QStringList{TestBackend::rootPem()}, QSet<QString>{QStringLiteral("127.0.0.1")});
}

inline QCoro::Task<> flushQuietly(std::shared_ptr<ChatRepository> repo) { co_await repo->flushOutbox(); }

// One signed-in installation: the repository opened the way the store opens it, over the realtime
// transport, with deliveries handed to whichever repository is current and a flush on every connect.
struct RelayInstallation {
    RelayInstallation(TestBackend& backend, FakeTime& time, QString user, QString device)
        : userId(std::move(user)), deviceId(std::move(device)), token(QStringLiteral("tok-") + userId) {
        backend.wss().setTokenUser(token, userId);
        ApiClient::Options api;
        api.baseUrl = backend.httpsOrigin();
        api.readAccessToken = [t = token]() -> QCoro::Task<std::optional<QString>> { co_return t; };
        api.httpClient = httpClientForPolicy(backendPins(), backend.httpsOrigin(), time);
        api.timers = &time;
        apiClient = std::make_shared<ApiClient>(std::move(api));

        TvkClient::Options o;
        o.url = backend.realtimeUrl();
        o.deviceId = deviceId;
        o.pinned = true;
        o.timers = &time;
        o.random = [] { return 0.5; };
        o.connector = connectorForPolicy(backend.realtimeUrl(), backendPins(), time).connector;
        o.accessTokenSource = [t = token](bool) -> QCoro::Task<QString> { co_return t; };
        o.sinceSeqSource = [this]() -> QCoro::Task<qint64> { co_return seq; };
        o.storeSeq = [this](qint64 s) -> QCoro::Task<> {
            seq = s;
            co_return;
        };
        o.onDeliver = [handoff = handoff](DeliveredEnvelope e) -> QCoro::Task<> {
            const std::shared_ptr<ChatRepository> repo = co_await handoff->take();
            co_await repo->applyIncomingMessage(std::move(e));
        };
        tvk = TvkClient::create(std::move(o));
        transport = std::make_shared<TvkTransport>(false, tvk, userId, deviceId,
                                                   std::make_shared<DeviceDirectory>(apiClient));
        const ChatRepositoryOpener opener =
            makeChatRepositoryOpener(StoreEnvironment{secure, [this] { return dir.path(); }, &time, &time});
        repo = awaitTask(opener(userId, transport));
        handoff->offer(repo);
        QObject::connect(tvk.get(), &TvkClient::connectedChanged, tvk.get(), [r = repo](bool connected) {
            if (connected) spawn(flushQuietly(r), QStringLiteral("test"));
        });
        spawn(tvk->ensureTvkConnected(), QStringLiteral("test"));
    }
    ~RelayInstallation() {
        awaitTask(tvk->closeTvkClient());
        awaitTask(repo->close());
        apiClient->close();
    }


    QString userId, deviceId, token;
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<Handoff<ChatRepository>> handoff = std::make_shared<Handoff<ChatRepository>>();
    std::shared_ptr<ApiClient> apiClient;
    std::shared_ptr<TvkClient> tvk;
    std::shared_ptr<TvkTransport> transport;
    std::shared_ptr<ChatRepository> repo;
    qint64 seq = 0;
    RelayInstallation(const RelayInstallation&) = delete;
    RelayInstallation& operator=(const RelayInstallation&) = delete;
};

}  // namespace orvel::test
