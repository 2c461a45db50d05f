#pragma once

#include <QString>

namespace orvel {
class ProviderContainer;
}

namespace orvel::chats {

// Shows a chat: on a wide layout in the right pane (with `closeCurrent`, every page over the home
// closed as well, so the pane is in front), otherwise as the "/chat/<id>" page, replacing the current
// page with `closeCurrent`.
void openChatById(ProviderContainer& container, bool wideLayout, const QString& chatId, bool closeCurrent = false);

}  // namespace orvel::chats
