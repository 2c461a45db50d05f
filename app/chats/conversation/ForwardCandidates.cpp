#include "chats/conversation/ForwardCandidates.h"

#include "chats/repository/IncomingEvents.h"

namespace orvel::chats {

std::vector<ChatSummary> forwardCandidates(const std::vector<ChatSummary>& chatList, const QString& currentChatId) {
    std::vector<ChatSummary> out;
    for (const ChatSummary& chat : chatList) {
        if (chat.id == currentChatId || chat.kind == ChatKind::assistant || isSystemConversation(chat.id))
            continue;
        out.push_back(chat);
    }
    return out;
}

}  // namespace orvel::chats
