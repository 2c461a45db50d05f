#pragma once

#include <QString>

#include "chats/listing/ChatVisibility.h"
#include "data/store/ScreenRecords.h"

namespace orvel::chats {

// The chat-list folders, in tab order.
enum class ChatFilter { all = 0, personal = 1, work = 2, clients = 3 };
inline constexpr int kChatFilterCount = 4;
QString chatFilterLabel(ChatFilter filter);

// Which chats the list shows where. The assistant chat is always listed and never archived.
bool chatFolderMatches(ChatFilter folder, const data::ChatSummary& chat);
// Deleted until a message newer than the deletion arrives; a deleted chat without a last time stays hidden.
bool isChatDeleted(const ChatVisibility& visibility, const data::ChatSummary& chat);
bool isChatListed(const ChatVisibility& visibility, const data::ChatSummary& chat);
bool isChatArchived(const ChatVisibility& visibility, const data::ChatSummary& chat);
// The search text as the list compares it: trimmed and lower-cased.
QString normalizedChatQuery(const QString& query);
// `query` already normalised: empty matches; else the title or the last text contains it (never the hint).
bool matchesChatSearch(const QString& query, const data::ChatSummary& chat);
bool isAwaitingReply(const ChatVisibility& visibility, const data::ChatSummary& chat);

}  // namespace orvel::chats
