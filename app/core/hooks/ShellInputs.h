#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/navigation/AuthState.h"
#include "core/providers/Providers.h"

namespace orvel {

// One chat of the chat list as the desktop shell sees it.
struct ChatUnread {
    QString id;
    int unread = 0;
    friend bool operator==(const ChatUnread&, const ChatUnread&) = default;
};

// Whether the signed-in user's local store has opened, or failed to.
enum class LocalStoreState { Loading, Ready, Failed };

// What the shell reads of later areas, as provider bodies that the owning area installs once at
// start-up, before the first container reads them. Without a body each reads as "nothing there yet".
struct ShellInputs {
    // Account: the session state (restoring while none is installed).
    std::function<AuthState(Ref&)> session;
    // Chats: each chat's id and unread count, none while the list loads.
    std::function<std::optional<std::vector<ChatUnread>>(Ref&)> chatList;
    // Account: the profile name for the profile entry.
    std::function<QString(Ref&)> profileName;
    // Data: whether the signed-in user's local store has opened, or failed to.
    std::function<LocalStoreState(Ref&)> localStore;
};
void installShellInputs(ShellInputs inputs);

extern const Provider<AuthState> sessionStateProvider;
extern const Provider<std::optional<std::vector<ChatUnread>>> chatUnreadProvider;
extern const Provider<QString> profileNameProvider;
extern const Provider<LocalStoreState> localStoreStateProvider;

// Chats with unread messages (not messages); 0 while the list loads.
int unreadChatCount(const std::optional<std::vector<ChatUnread>>& chats);

}  // namespace orvel
