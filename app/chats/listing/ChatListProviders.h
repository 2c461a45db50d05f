#pragma once

#include <vector>

#include "core/hooks/ShellInputs.h"
#include "data/store/ScreenRecords.h"
#include "data/store/StreamProvider.h"

namespace orvel::chats {

// Every chat of the current repository, newest first (what the home badge and the desktop shell count).
extern const data::StreamProvider<std::vector<data::ChatSummary>> chatListProvider;
// The chat list in display order (assistant, pinned, the rest): chatListProvider's value ordered with
// the pins, so the chats are watched once.
extern const Provider<AsyncValue<std::vector<data::ChatSummary>>> chatListStreamProvider;

// The shell's view of the chat list (ids and unread counts, none while it loads), as the body the
// composition root installs for the shell.
std::optional<std::vector<ChatUnread>> chatUnreadsOf(Ref& ref);

}  // namespace orvel::chats
