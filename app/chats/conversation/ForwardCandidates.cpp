/*
 * Narrows the chat list to forwarding targets in one pass that copies the chats it keeps, leaving
 * the input untouched; an empty list gives an empty result.
 */
#include "chats/conversation/ForwardCandidates.h"

#include "chats/repository/IncomingEvents.h"

namespace orvel::chats {

std::vector<data::ChatSummary> forwardCandidates(const std::vector<data::ChatSummary>& chatList,
                                                 const QString& currentChatId) {
    std::vector<data::ChatSummary> out;
    for (const data::ChatSummary& chat : chatList) {
        if (chat.id == currentChatId || chat.kind == data::ChatKind::assistant || isSystemConversation(chat.id))
            continue;
        out.push_back(chat);
    }
    return out;
}

}  // namespace orvel::chats
