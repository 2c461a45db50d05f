/*
 * Wires the realtime client to the rest of the app: for the current server configuration, identity
 * and TLS pins it builds a client whose callbacks fetch the access token, load and save the
 * device's sequence number, and pass deliveries on. The callbacks hold the hand-over object rather
 * than a receiver, so a chat repository rebuilt later gets the next run without a new client.
 * Sequence numbers live in the settings store under a key per user and device; upgradeSequenceKeys
 * has to run before they are first read, or a number still under the per-user key counts as 0.
 */
#include "data/realtime/RealtimeProviders.h"

#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "data/DataLog.h"
#include "data/net/ApiException.h"
#include "data/net/NetProviders.h"
#include "data/realtime/TvkUrl.h"
#include "data/session/SessionProviders.h"
#include "data/tls/NetPolicy.h"

namespace orvel::data {
namespace {

// Looks the session controller up at each call, so the token comes from the session of that
// moment. Without one it throws a 401, which the connect attempt treats like any failed
// connection. The container is a raw pointer and must outlive the call.
QCoro::Task<QString> sessionToken(ProviderContainer* container, bool forceRefresh) {
    std::shared_ptr<SessionController> session = container->read(sessionControllerProvider);
    if (!session) throw ApiException(401, QStringLiteral("unauthorized"), QStringLiteral("Войдите заново."));
    QCoro::Task<QString> fetch = session->getAccessToken(forceRefresh);
    QString token = co_await std::move(fetch);
    co_return token;
}

// Suspends until a receiver is on offer, so a run that arrives between two repositories is held
// here. `sink` keeps that receiver alive until the batch is applied.
QCoro::Task<DeliveryBatchOutcome> deliverRunToCurrent(std::shared_ptr<Handoff<IncomingEnvelopeSink>> handoff,
                                                      std::vector<DeliveredEnvelope> envelopes, ReadAheadPtr ahead) {
    QCoro::Task<std::shared_ptr<IncomingEnvelopeSink>> next = handoff->take();
    std::shared_ptr<IncomingEnvelopeSink> sink = co_await std::move(next);
    QCoro::Task<DeliveryBatchOutcome> apply = sink->applyIncomingBatch(std::move(envelopes), std::move(ahead));
    DeliveryBatchOutcome outcome = co_await std::move(apply);
    co_return outcome;
}

QCoro::Task<> closeClient(std::shared_ptr<TvkClient> client) { co_await client->closeTvkClient(); }

}  // namespace

QString deviceSeqKey(const QString& userId, const QString& deviceId) {
    return SettingsStore::tvkSeqKey(userId) + QLatin1Char('|') + deviceId;
}

QCoro::Task<qint64> readLastSeq(std::shared_ptr<SettingsStore> settings, QString userId, QString deviceId) {
    const QString key = deviceSeqKey(userId, deviceId);
    // A stored negative number reads as 0: -5 gives 0, while 7 gives 7.
    if (const std::optional<qint64> own = settings->getInt(key)) co_return std::max<qint64>(*own, 0);
    co_return 0;
}

QCoro::Task<> upgradeSequenceKeys(std::shared_ptr<SettingsStore> settings) {
    const std::optional<Identity> identity = settings->readIdentity();
    const QString prefix = SettingsStore::tvkSeqKey(QString());
    for (const QString& legacyKey : settings->keysWithPrefix(prefix)) {
        if (legacyKey.contains(QLatin1Char('|'))) continue;  // a device's own number
        // With the prefix "tvk_seq." the key "tvk_seq.u1" gives the user id "u1".
        const QString userId = legacyKey.mid(prefix.size());
        const std::optional<qint64> legacy = settings->getInt(legacyKey);
        try {
            if (identity && identity->userId == userId && legacy &&
                !settings->containsKey(deviceSeqKey(userId, identity->deviceId)))
                co_await settings->setInt(deviceSeqKey(userId, identity->deviceId), std::max<qint64>(*legacy, 0));
            else
                qCInfo(lcData) << "a per-user sequence number of an earlier version was dropped";
            // Removed only after the new key is written: when that write throws, the old key stays
            // and the next start tries again. If only the removal fails, the next start finds the
            // device's own number and does not overwrite it.
            co_await settings->remove(legacyKey);
        } catch (const SettingsWriteError&) {
            qCWarning(lcData) << "the realtime sequence number was not moved on disk";
        }
    }
}

QCoro::Task<> writeLastSeq(std::shared_ptr<SettingsStore> settings, QString userId, QString deviceId, qint64 seq) {
    QCoro::Task<> write = settings->setInt(deviceSeqKey(userId, deviceId), seq);
    co_await std::move(write);
}

const Provider<std::shared_ptr<Handoff<IncomingEnvelopeSink>>> incomingEnvelopeHandoffProvider(
    QStringLiteral("incomingEnvelopeHandoffProvider"),
    [](Ref&) { return std::make_shared<Handoff<IncomingEnvelopeSink>>(); });

const Provider<std::shared_ptr<TvkClient>> tvkClientProvider(
    QStringLiteral("tvkClientProvider"), [](Ref& ref) -> std::shared_ptr<TvkClient> {
        const ServerConfig config = ref.watch(serverConfigProvider);
        const std::optional<Identity> identity = ref.watch(identityProvider);
        const PinConfigPtr pins = ref.watch(pinConfigProvider);
        const std::optional<QUrl> url = tvkUrl(config);
        if (!url || !identity) return nullptr;
        const std::shared_ptr<SettingsStore> settings = ref.read(settingsStoreProvider);
        const std::shared_ptr<Handoff<IncomingEnvelopeSink>> handoff = ref.read(incomingEnvelopeHandoffProvider);
        TimerFactory* timers = ref.read(timersProvider);
        ProviderContainer* container = &ref.container();
        const QString userId = identity->userId;
        const QString deviceId = identity->deviceId;

        const ConnectorPolicy policy = connectorForPolicy(*url, pins, *timers, ref.read(apiLanguageProvider));
        TvkClient::Options options;
        options.url = *url;
        options.deviceId = identity->deviceId;
        options.pinned = policy.pinned;
        options.timers = timers;
        // Calls a coroutine but is not one itself: the arguments are copied into the coroutine's
        // frame, so they stay valid if the client and this lambda go away while it waits.
        options.accessTokenSource = [container](bool force) { return sessionToken(container, force); };
        options.sinceSeqSource = [settings, userId, deviceId] { return readLastSeq(settings, userId, deviceId); };
        options.storeSeq = [settings, userId, deviceId](qint64 seq) {
            return writeLastSeq(settings, userId, deviceId, seq);
        };
        options.onDeliverBatch = [handoff](std::vector<DeliveredEnvelope> envelopes, ReadAheadPtr ahead) {
            return deliverRunToCurrent(handoff, std::move(envelopes), std::move(ahead));
        };
        // Read by the current repository; a later one reads the run again.
        options.onReadAhead = [handoff](const std::vector<DeliveredEnvelope>& envelopes) -> ReadAheadPtr {
            // Does not wait for a receiver, unlike the delivery itself: without one nothing is
            // read ahead and the run goes on with null.
            const std::shared_ptr<IncomingEnvelopeSink> sink = handoff->current();
            return sink ? sink->readIncomingAhead(envelopes) : nullptr;
        };
        options.decoderSource = [handoff]() -> std::shared_ptr<const EnvelopeDecoder> {
            const std::shared_ptr<IncomingEnvelopeSink> sink = handoff->current();
            return sink ? sink->envelopeDecoder() : nullptr;
        };
        options.connector = policy.connector;
        if (!options.connector) {
            // The platform's plain connect (the policy never selects it).
            options.connector = [timers](const QUrl& target,
                                         const QStringList& subprotocols) -> std::unique_ptr<WebSocketChannel> {
                return std::make_unique<QtWebSocketChannel>(
                    target, subprotocols, QSslConfiguration::defaultConfiguration(), kConnectTimeoutMs, *timers);
            };
        }
        std::shared_ptr<TvkClient> client = TvkClient::create(std::move(options));
        // The lambda holds the client until disposal, and closeClient takes its own reference, so
        // the client lives until its close has run.
        ref.onDispose([client] { spawn(closeClient(client), QStringLiteral("realtime")); });
        return client;
    });

}  // namespace orvel::data
