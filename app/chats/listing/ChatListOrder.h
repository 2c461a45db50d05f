#pragma once

#include <QStringList>
#include <vector>

#include "core/navigation/RouteArgs.h"
#include "data/store/ScreenRecords.h"

namespace orvel::chats {

// The assistant's entry when the database has no "orvel" chat.
data::ChatSummary assistantPlaceholder();

// The chat list in display order: the assistant chat (or its placeholder), then the pinned chats
// in pin order (ids without a chat skipped), then the rest in the given order. Archived and
// deleted chats stay in; the screen decides what to show.
std::vector<data::ChatSummary> orderChatList(const std::vector<data::ChatSummary>& chats, const QStringList& pinnedIds);

}  // namespace orvel::chats
