/*
 * Ties the name "ChatScreen" to its module and type in the shared registry, keeping no state here.
 */
#include "chats/conversation/ConversationShell.h"

#include "core/screens/ScreenRegistry.h"

namespace orvel::chats {

void registerConversationScreens() {
    ScreenRegistry::instance().registerScreen(QStringLiteral("ChatScreen"),
                                              {QStringLiteral("Orvel.Chats"), QStringLiteral("ChatScreen")});
}

}  // namespace orvel::chats
