#include "chats/conversation/ForwardCandidates.h"

namespace orvel {

std::vector<ChatSummary> forwardCandidates(const std::vector<ChatSummary>& chatList, const QString& currentChatId) {
    std::vector<ChatSummary> out;
    for (const ChatSummary& chat : chatList) {
        if (chat.id == currentChatId || chat.kind == ChatKind::assistant || chat.id.startsWith(QLatin1String("sys:")))
            continue;
        out.push_back(chat);
    }
    return out;
}

}  // namespace orvel
