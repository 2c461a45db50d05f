/*
 * Keeps one process-wide set of provider bodies and lets four providers forward to it. Each looks
 * up its body when it is built, not when it is defined, so the bodies can be installed after
 * static initialisation.
 */
#include "core/hooks/ShellInputs.h"

#include <algorithm>

namespace orvel {

namespace {
ShellInputs& installedShellInputs() {
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static ShellInputs inputs;
    return inputs;
}
}  // namespace

// Replaces the whole set: a body left out here is gone even if an earlier call had installed it.
void installShellInputs(ShellInputs inputs) { installedShellInputs() = std::move(inputs); }

const Provider<AuthState> sessionStateProvider("sessionStateProvider", [](Ref& ref) {
    const auto& body = installedShellInputs().session;
    return body ? body(ref) : AuthState::starting();
});

const Provider<std::optional<std::vector<ChatUnread>>> chatUnreadProvider(
    "chatUnreadProvider", [](Ref& ref) -> std::optional<std::vector<ChatUnread>> {
        const auto& body = installedShellInputs().chatList;
        return body ? body(ref) : std::nullopt;
    });

const Provider<QString> profileNameProvider("profileNameProvider", [](Ref& ref) {
    const auto& body = installedShellInputs().profileName;
    return body ? body(ref) : QString();
});

const Provider<LocalStoreState> localStoreStateProvider("localStoreStateProvider", [](Ref& ref) {
    const auto& body = installedShellInputs().localStore;
    return body ? body(ref) : LocalStoreState::Loading;
});

int unreadChatCount(const std::optional<std::vector<ChatUnread>>& chats) {
    if (!chats) return 0;
    // Counts of 3, 0 and 1 give 2.
    return int(std::count_if(chats->begin(), chats->end(), [](const ChatUnread& c) { return c.unread > 0; }));
}

}  // namespace orvel
