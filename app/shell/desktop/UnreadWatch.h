#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "core/hooks/ShellInputs.h"

namespace orvel::shell {

// Remembers the last unread count per chat and tells which chat deserves a desktop notification.
class UnreadWatch {
public:
    // Takes the new list; returns the first chat (in list order) whose count grew while the
    // application was not active, when an earlier list was known.
    std::optional<QString> update(const std::vector<ChatUnread>& chats, bool active);

private:
    QHash<QString, int> previous_;
};

}  // namespace orvel::shell
