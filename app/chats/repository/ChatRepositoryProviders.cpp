/*
 * Builds the chat repository for the current identity and the streams that read from it. A build
 * picks a transport, opens the store, seeds demo chats when no server is configured, then offers
 * the repository to one handoff and, as the sink for incoming envelopes, to another. Disposal
 * withdraws both offers before it closes the repository. The outbox count and the message windows
 * reach the repository through followRepository. Flushing and connecting run in the background and
 * keep their failures to themselves, so neither can fail a build.
 */
#include "chats/repository/ChatRepositoryProviders.h"

#include "chats/ChatsLog.h"
#include "chats/repository/RepositoryStreams.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"
#include "data/DataLog.h"
#include "data/demo/DemoChats.h"
#include "data/net/NetProviders.h"
#include "data/realtime/RealtimeProviders.h"
#include "data/session/SessionProviders.h"
#include "data/store/StoreQueries.h"
#include "data/store/UserDatabase.h"
#include "data/transport/TvkTransport.h"

namespace orvel::chats {

using data::addDemoHistory;
using data::ApiClient;
using data::apiClientProvider;
using data::ChatMessage;
using data::ChatMessageWindow;
using data::DemoChatSeed;
using data::demoMessageCount;
using data::DeviceDirectory;
using data::Handoff;
using data::identityProvider;
using data::incomingEnvelopeHandoffProvider;
using data::IncomingEnvelopeSink;
using data::LocalTransport;
using data::PacketTransport;
using data::secureStoreProvider;
using data::seedChatsIfEmpty;
using data::seedDemoChats;
using data::ServerConfig;
using data::serverConfigProvider;
using data::storeUserIdOf;
using data::StreamProvider;
using data::StreamProviderFamily;
using data::StreamSink;
using data::TvkClient;
using data::tvkClientProvider;
using data::TvkTransport;
using data::UnavailableTransport;
using data::watchOutboxCount;

namespace {

QCoro::Task<> closeInBackground(std::shared_ptr<ChatRepository> repository) { co_await repository->close(); }

// A flush whose failure is only logged: the next trigger tries again.
QCoro::Task<> flushQuietly(std::shared_ptr<ChatRepository> repository) {
    if (repository->isClosed()) co_return;
    try {
        QCoro::Task<int> flush = flushChatOutbox(*repository);
        co_await std::move(flush);
    } catch (...) {
        // The description that describeError returns is discarded; only the error's type reaches
        // the log.
        QString type;
        describeError(std::current_exception(), &type);
        qCWarning(lcData).noquote() << "outbox flush failed:" << type;
    }
}

QCoro::Task<> connectQuietly(std::shared_ptr<TvkClient> client) {
    try {
        QCoro::Task<> connecting = client->ensureTvkConnected();
        co_await std::move(connecting);
    } catch (...) {
        // Reported through the client's state; it reconnects by itself unless refused.
    }
}

}  // namespace

const Provider<ChatRepositoryOpener> chatRepositoryOpenerProvider(
    QStringLiteral("chatRepositoryOpenerProvider"), [](Ref& ref) {
        // The empty support directory makes the opener fall back to applicationSupportDirectory(),
        // and the absent timers to the system's.
        return makeChatRepositoryOpener(StoreEnvironment{ref.watch(secureStoreProvider), {}, &systemClock()});
    });

const Provider<ChatStoreSetAside> chatStoreSetAsideProvider(QStringLiteral("chatStoreSetAsideProvider"), [](Ref& ref) {
    return makeChatStoreSetAside(StoreEnvironment{ref.watch(secureStoreProvider), {}, &systemClock()});
});

// Derives the user id the same way as chatRepositoryProvider, so it moves the very file that
// provider opens. The order is close, move, invalidate: invalidating earlier could let a new build
// open the old file again. When the move throws, the provider is not invalidated and the caller
// gets the exception.
QCoro::Task<QString> setChatStoreAside(ProviderContainer& container) {
    const std::optional<Identity> identity = container.read(identityProvider);
    const QString userId = storeUserIdOf(identity ? std::optional<QString>(identity->userId) : std::nullopt);
    const ChatStoreSetAside setAside = container.read(chatStoreSetAsideProvider);
    const AsyncValue<std::shared_ptr<ChatRepository>> current = container.read(chatRepositoryProvider);
    // Closed first, so nothing of this program writes to the file while it moves.
    if (const std::shared_ptr<ChatRepository>* repository = current.valueOrNull(); repository && *repository) {
        const std::shared_ptr<ChatRepository> held = *repository;
        co_await held->close();
    }
    const QString moved = setAside(userId);
    qCInfo(lcChats) << "the chats file that could not be opened was kept aside";
    container.invalidate(chatRepositoryProvider);
    co_return moved;
}

const FutureProvider<std::shared_ptr<ChatRepository>> chatRepositoryProvider(
    QStringLiteral("chatRepositoryProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<ChatRepository>> {
        // The watched values rebuild the repository when they change; those read below are taken
        // once per build and do not.
        const std::optional<Identity> identity = ref.watch(identityProvider);
        const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
        const std::shared_ptr<TvkClient> client = ref.watch(tvkClientProvider);
        const ServerConfig config = ref.read(serverConfigProvider);
        const ChatRepositoryOpener opener = ref.read(chatRepositoryOpenerProvider);
        const std::function<QDateTime()> now = ref.read(clockProvider);
        const QString userId = storeUserIdOf(identity ? std::optional<QString>(identity->userId) : std::nullopt);

        // Over the realtime path when there is one; without a server over the local sink; with a server
        // but no realtime path the messages wait in the outbox (never the local sink, which would mark
        // them sent).
        const bool realtime = client && identity && api;
        std::shared_ptr<PacketTransport> transport;
        // Client, identity and API are all needed. Signed out with a server configured therefore
        // gives UnavailableTransport, and signed out without one gives LocalTransport.
        if (realtime) {
            transport = std::make_shared<TvkTransport>(false, client, identity->userId, identity->deviceId,
                                                       std::make_shared<DeviceDirectory>(api));
        } else if (config.hasServer()) {
            transport = std::make_shared<UnavailableTransport>();
        } else {
            transport = std::make_shared<LocalTransport>(true);
        }
        QCoro::Task<std::shared_ptr<ChatRepository>> opening = opener(userId, transport);
        std::shared_ptr<ChatRepository> repository = co_await std::move(opening);
        if (!config.hasServer()) {
            // Made on the store's worker, and only for a store without chats.
            const bool english = AppStrings::current().language() == TextLanguage::En;
            // Captures everything by value, as it runs on the store's worker and not in this
            // coroutine; the clock is read here, before the work is handed over.
            std::function<DemoChatSeed()> makeSeed = [userId, at = now(), english, total = demoMessageCount()] {
                DemoChatSeed seed = seedDemoChats(userId, at, english);
                addDemoHistory(seed, userId, total);
                return seed;
            };
            QCoro::Task<bool> seeding = seedChatsIfEmpty(repository->databaseHandle(), std::move(makeSeed));
            co_await std::move(seeding);
        }
        // Checked before the ref is used again after the awaits. No onDispose callback is
        // registered yet, so the superseded repository has to be closed here.
        if (!ref.mounted()) {
            // Superseded while it opened: nobody will use this one.
            spawn(closeInBackground(repository), QStringLiteral("store"));
            co_return repository;
        }
        const std::shared_ptr<Handoff<ChatRepository>> handoff = ref.read(chatRepositoryHandoffProvider);
        // The realtime client's deliveries go to the repository of the latest build only.
        const std::shared_ptr<Handoff<IncomingEnvelopeSink>> deliveries = ref.read(incomingEnvelopeHandoffProvider);
        const std::shared_ptr<IncomingEnvelopeSink> sink = repository;
        QMetaObject::Connection flushOnConnect;
        if (realtime) {
            // Weak, so the connection does not keep a replaced repository alive.
            std::weak_ptr<ChatRepository> weak = repository;
            flushOnConnect =
                QObject::connect(client.get(), &TvkClient::connectedChanged, client.get(), [weak](bool connected) {
                    if (auto repo = weak.lock(); repo && connected) spawn(flushQuietly(repo), QStringLiteral("outbox"));
                });
        }
        // Registered before the offers, so whatever is offered can also be withdrawn. The order
        // matters: flushes on connect and deliveries are cut off first and the close comes last,
        // so no new envelope is handed to a repository that is closing. Without realtime the
        // connection is empty and disconnecting it does nothing.
        ref.onDispose([repository, handoff, deliveries, sink, flushOnConnect] {
            QObject::disconnect(flushOnConnect);
            deliveries->withdraw(sink);
            handoff->withdraw(repository);
            spawn(closeInBackground(repository), QStringLiteral("store"));
        });
        handoff->offer(repository);
        deliveries->offer(sink);
        if (realtime) {
            // A connection made before the handler above was attached does not announce itself
            // again, so its flush is started here.
            if (client->connected()) spawn(flushQuietly(repository), QStringLiteral("outbox"));
            spawn(connectQuietly(client), QStringLiteral("realtime"));
        }
        co_return repository;
    });

// Depends on no other provider, so a rebuild of the repository does not replace the handoff.
const Provider<std::shared_ptr<Handoff<ChatRepository>>> chatRepositoryHandoffProvider(
    QStringLiteral("chatRepositoryHandoffProvider"), [](Ref&) { return std::make_shared<Handoff<ChatRepository>>(); });

const StreamProvider<qint64> outboxCountProvider(QStringLiteral("outboxCountProvider"), [](Ref& ref,
                                                                                           StreamSink<qint64> sink) {
    return followRepository(ref, sink, [](ChatRepository& repo, const StreamSink<qint64>& out) {
        // `out` is copied into both callbacks, which run after this function has returned.
        return watchOutboxCount(
            repo.database(), [out](const qint64& n) { out.data(n); }, [out](std::exception_ptr e) { out.error(e); });
    });
});

const ProviderFamily<std::shared_ptr<MessageWindowSize>, QString> messageWindowSizeProvider(
    QStringLiteral("messageWindowSizeProvider"),
    [](Ref&, const QString&) { return std::make_shared<MessageWindowSize>(); }, true);

namespace {

// One chat's window watch, started again over the same sink when the window's size changes.
class WindowWatch {
public:
    // The first watch starts before the subscription, so the window does not wait for a size
    // change to emit. The subscription captures `this`, so the object must not be copied or moved;
    // chatMessagesProvider keeps it behind a shared_ptr.
    WindowWatch(std::weak_ptr<ChatRepository> repository, QString chatId, std::shared_ptr<MessageWindowSize> size,
                data::StreamSink<ChatMessageWindow> out)
        : repository_(std::move(repository)), chatId_(std::move(chatId)), size_(std::move(size)), out_(out) {
        start();
        subscription_ = size_->subscribe([this] { start(); });
    }

private:
    void start() {
        const std::shared_ptr<ChatRepository> repository = repository_.lock();
        if (!repository) return;
        const data::StreamSink<ChatMessageWindow> out = out_;
        // The new watch is made before the assignment lets the old handle go, and both feed the
        // same sink. The callbacks hold `out`, not `this`, so they do not depend on this object's
        // lifetime.
        handle_ = repository->watchMessageWindow(
            chatId_, size_->size(), [out](const ChatMessageWindow& w) { out.data(w); },
            [out](std::exception_ptr e) { out.error(e); });
    }

    std::weak_ptr<ChatRepository> repository_;
    QString chatId_;
    std::shared_ptr<MessageWindowSize> size_;
    data::StreamSink<ChatMessageWindow> out_;
    data::WatchHandle handle_;
    // Declared last, so it is destroyed first: the subscription is let go while the members that
    // start() uses still exist.
    std::shared_ptr<void> subscription_;
};

}  // namespace

const StreamProviderFamily<ChatMessageWindow, QString> chatMessagesProvider(
    QStringLiteral("chatMessagesProvider"),
    [](Ref& ref, StreamSink<ChatMessageWindow> sink, const QString& chatId) {
        // What is watched is the holder of the size; a change of the size inside it reaches
        // WindowWatch through its subscription, which restarts only the database watch.
        const std::shared_ptr<MessageWindowSize> size = ref.watch(messageWindowSizeProvider(chatId));
        return followRepository(ref, sink, [&](ChatRepository& repo, const StreamSink<ChatMessageWindow>& out) {
            return std::make_shared<WindowWatch>(repo.weak_from_this(), chatId, size, out);
        });
    },
    true);

}  // namespace orvel::chats
