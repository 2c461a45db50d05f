#pragma once

#include <QString>
#include <vector>

#include "data/store/ScreenRecords.h"

namespace orvel::chats {

// The chats something can be forwarded to, in chat-list order: all but the current chat, the assistant
// kind and the "sys:" chats (archived and locally deleted chats stay).
std::vector<data::ChatSummary> forwardCandidates(const std::vector<data::ChatSummary>& chatList,
                                                 const QString& currentChatId);

}  // namespace orvel::chats
