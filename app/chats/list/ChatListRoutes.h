#pragma once

#include <QString>

namespace orvel {
class ProviderContainer;
}

namespace orvel::chats {

// Pushes a page over the current one; nothing waits for it to close.
void pushChatListRoute(ProviderContainer& container, const QString& path);
// "Ask Orvel": the assistant's entry when the assistant area plugged one in, else its chat page; until
// that page exists, answers the notice that says so ("" once something opened).
QString askAssistantFromChatList(ProviderContainer& container);
// Plugs the chat list's part of Esc into the shell: a search with text is cleared (true); an open
// empty one closes and lets Esc go on (false).
void plugChatListHooks(ProviderContainer& container);

}  // namespace orvel::chats
