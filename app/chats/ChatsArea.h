#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::chats {

// Registers the chats' screens and the offline banner host, and gives the shell the chat list's
// unread counts and the state of the user's local store.
void installChatsArea(AreaInstall& install);

}  // namespace orvel::chats
