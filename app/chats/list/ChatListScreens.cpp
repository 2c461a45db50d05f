#include "chats/list/ChatListScreens.h"

#include "core/screens/ScreenRegistry.h"

namespace orvel::chats {

void registerChatListScreens() {
    const QString module = QStringLiteral("Orvel.Chats");
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("ChatListTab"), {module, QStringLiteral("ChatListTab")});
    screens.registerScreen(QStringLiteral("EmptyChatPane"), {module, QStringLiteral("NoChatSelected")});
    // The offline banner stands above every screen of the root.
    screens.registerScreen(QStringLiteral("ApplicationHost"), {module, QStringLiteral("OfflineBanner")});
}

}  // namespace orvel::chats
