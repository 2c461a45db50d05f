#include "chats/repository/ChatRepositoryProviders.h"

#include "chats/repository/RepositoryStreams.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "data/store/StoreQueries.h"
#include "data/store/UserDatabase.h"
#include "foundation/async/Spawn.h"

namespace orvel {
namespace {

QCoro::Task<> closeInBackground(std::shared_ptr<ChatRepository> repository) { co_await repository->close(); }

}  // namespace

const Provider<ChatRepositoryOpener> chatRepositoryOpenerProvider(
    QStringLiteral("chatRepositoryOpenerProvider"), [](Ref& ref) {
        return makeChatRepositoryOpener(StoreEnvironment{ref.watch(secureStoreProvider), {}, &systemClock()});
    });

const FutureProvider<std::shared_ptr<ChatRepository>> chatRepositoryProvider(
    QStringLiteral("chatRepositoryProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<ChatRepository>> {
        const std::optional<Identity> identity = ref.watch(identityProvider);
        ref.watch(apiClientProvider);
        const ChatRepositoryOpener opener = ref.read(chatRepositoryOpenerProvider);
        const QString userId = storeUserIdOf(identity ? std::optional<QString>(identity->userId) : std::nullopt);
        // The packet transport is chosen with the realtime client; until it is wired there is none.
        std::shared_ptr<ChatRepository> repository = co_await opener(userId, nullptr);
        if (!ref.mounted()) {
            // Superseded while it opened: nobody will use this one.
            spawn(closeInBackground(repository), QStringLiteral("store"));
            co_return repository;
        }
        const std::shared_ptr<Handoff<ChatRepository>> handoff = ref.read(chatRepositoryHandoffProvider);
        ref.onDispose([repository, handoff] {
            handoff->withdraw(repository);
            spawn(closeInBackground(repository), QStringLiteral("store"));
        });
        handoff->offer(repository);
        co_return repository;
    });

const Provider<std::shared_ptr<Handoff<ChatRepository>>> chatRepositoryHandoffProvider(
    QStringLiteral("chatRepositoryHandoffProvider"), [](Ref&) { return std::make_shared<Handoff<ChatRepository>>(); });

const StreamProvider<qint64> outboxCountProvider(
    QStringLiteral("outboxCountProvider"), [](Ref& ref, StreamSink<qint64> sink) {
        return followRepository(ref, sink, [](ChatRepository& repo, const StreamSink<qint64>& out) {
            return watchOutboxCount(repo.database(), [out](const qint64& n) { out.data(n); },
                                    [out](std::exception_ptr e) { out.error(e); });
        });
    });

const StreamProviderFamily<std::vector<ChatMessage>, QString> chatMessagesProvider(
    QStringLiteral("chatMessagesProvider"),
    [](Ref& ref, StreamSink<std::vector<ChatMessage>> sink, const QString& chatId) {
        return followRepository(ref, sink, [&chatId](ChatRepository& repo, const StreamSink<std::vector<ChatMessage>>& out) {
            return repo.watchMessages(chatId, [out](const std::vector<ChatMessage>& m) { out.data(m); },
                                      [out](std::exception_ptr e) { out.error(e); });
        });
    },
    true);

}  // namespace orvel
