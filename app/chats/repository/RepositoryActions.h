#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace orvel {
class ProviderContainer;
}

namespace orvel::chats {

// Screen-side entries that first wait for the current repository.

// The retry of a failed bubble.
QCoro::Task<> retryFailedMessage(ProviderContainer& container, QString messageId);
// Opening a chat screen, and the chat list's mark-read row action.
QCoro::Task<> markChatReadFromScreen(ProviderContainer& container, QString chatId);
// A chat screen's chat, stored read as it arrives while `lookedAt` answers true (ChatRepository::showChat).
QCoro::Task<std::shared_ptr<const void>> showChatFromScreen(ProviderContainer& container, QString chatId,
                                                            std::function<bool()> lookedAt);
// The receptionist's summary card: the card's chat text as an ordinary stored message, then the
// card object as a signal to the same conversation.
QCoro::Task<> deliverSecretaryCard(ProviderContainer& container, QString conversationId, QString chatText,
                                   nlohmann::ordered_json card);

}  // namespace orvel::chats
