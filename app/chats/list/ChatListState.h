#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "chats/list/ChatListFilters.h"
#include "core/providers/Providers.h"
#include "data/store/StreamProvider.h"

namespace orvel::chats {

// The chat list's view state for the whole run (never saved): the search text (none while the search
// is closed), the folder and whether the archive is open.
class ChatSearchQuery : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
};
class CurrentChatFolder : public Notifier<ChatFilter> {
public:
    ChatFilter build(Ref&) override { return ChatFilter::all; }
};
class ArchiveExpanded : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
};

extern const NotifierProvider<ChatSearchQuery> chatSearchQueryProvider;
extern const NotifierProvider<CurrentChatFolder> currentChatFolderProvider;
extern const NotifierProvider<ArchiveExpanded> archiveExpandedProvider;

// The user ids of contacts whose verified flag is set; empty while the contacts load.
extern const data::StreamProvider<QSet<QString>> verifiedContactIdsProvider;

}  // namespace orvel::chats
