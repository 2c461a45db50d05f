#pragma once

namespace orvel::chats {

// What the conversation screen gives the shell; the composition root calls it once at start-up,
// before the first screen is built. Registers "ChatScreen", which the route "/chat/<id>" and the
// wide layout's chat pane show.
void registerConversationScreens();

}  // namespace orvel::chats
