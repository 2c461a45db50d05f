#include "shell/desktop/UnreadWatch.h"

namespace orvel::shell {

std::optional<QString> UnreadWatch::update(const std::vector<ChatUnread>& chats, bool active) {
    std::optional<QString> grown;
    if (!active && !previous_.isEmpty()) {
        for (const ChatUnread& chat : chats) {
            if (chat.unread > previous_.value(chat.id, 0)) {
                grown = chat.id;
                break;
            }
        }
    }
    QHash<QString, int> counts;
    for (const ChatUnread& chat : chats) counts.insert(chat.id, chat.unread);
    previous_ = std::move(counts);
    return grown;
}

}  // namespace orvel::shell
