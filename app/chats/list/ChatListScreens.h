#pragma once

namespace orvel::chats {

// Registers the chats tab ("ChatListTab", the branch of "/chats") and the wide home's empty chat pane
// ("EmptyChatPane", shown while no chat is selected). The composition root calls it once at start-up.
void registerChatListScreens();

}  // namespace orvel::chats
