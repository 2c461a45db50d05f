/*
 * Coroutines that let screens act on the chat repository without holding it. Each awaits
 * chatRepositoryProvider, so a call made while the repository is still opening waits for it, then
 * forwards to it. The shared pointer in the coroutine frame keeps the repository alive across
 * later suspensions.
 */
#include "chats/repository/RepositoryActions.h"

#include "chats/repository/ChatRepositoryProviders.h"
#include "data/transport/EnqueueSignal.h"
#include "data/transport/PacketTransport.h"

namespace orvel::chats {

// The id is taken by value because it must survive the suspension; the container is held by
// reference and must outlive the task.
QCoro::Task<> retryFailedMessage(ProviderContainer& container, QString messageId) {
    const std::shared_ptr<ChatRepository> repository = co_await container.readFuture(chatRepositoryProvider);
    co_await repository->retryMessage(messageId);
}

QCoro::Task<> markChatReadFromScreen(ProviderContainer& container, QString chatId) {
    const std::shared_ptr<ChatRepository> repository = co_await container.readFuture(chatRepositoryProvider);
    co_await repository->markChatRead(chatId);
}

QCoro::Task<std::shared_ptr<const void>> showChatFromScreen(ProviderContainer& container, QString chatId,
                                                            std::function<bool()> lookedAt) {
    const std::shared_ptr<ChatRepository> repository = co_await container.readFuture(chatRepositoryProvider);
    co_return repository->showChat(std::move(chatId), std::move(lookedAt));
}

QCoro::Task<> deliverSecretaryCard(ProviderContainer& container, QString conversationId, QString chatText,
                                   nlohmann::ordered_json card) {
    const std::shared_ptr<ChatRepository> repository = co_await container.readFuture(chatRepositoryProvider);
    // If sending the text throws, the coroutine ends here and no card is signalled.
    co_await repository->sendTextMessage(conversationId, chatText);
    // The text goes out first: its outbox pass ends before the signal is sent.
    co_await repository->outboxIdle();
    // With a null transport the text has been sent and the card is left out without an error.
    if (const std::shared_ptr<data::PacketTransport> transport = repository->transport())
        co_await enqueueSignal(*transport, conversationId, std::move(card));
}

}  // namespace orvel::chats
