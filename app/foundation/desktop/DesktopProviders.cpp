/*
 * Defines the providers for the desktop services and for small pieces of shared desktop state,
 * together with the logic of two notifiers.
 */
#include "foundation/desktop/DesktopProviders.h"

#include "foundation/async/Clock.h"
#include "foundation/desktop/AppMessenger.h"
#include "foundation/desktop/DropRules.h"

namespace orvel {

void PendingFilesNotifier::addPendingFiles(const QStringList& paths) {
    // The new list is worked out from the current state and stored through setState, not changed
    // in place.
    setState(appendPendingFiles(state(), paths));
}

int ChatUnreadNotifier::unreadChats(const std::optional<std::vector<ChatUnread>>& chats) {
    // A missing list counts as no unread chats, the same as an empty one.
    if (!chats) return 0;
    // Counts chats, not messages: unread values 3, 0 and 5 give 2.
    return int(std::count_if(chats->begin(), chats->end(), [](const ChatUnread& c) { return c.unread > 0; }));
}

const Provider<std::shared_ptr<DesktopEventHub>> desktopEventHubProvider(
    "desktopEventHubProvider", [](Ref&) { return std::make_shared<DesktopEventHub>(appMessenger()); });

const Provider<std::shared_ptr<GlobalHotkeyService>> globalHotkeyServiceProvider(
    "globalHotkeyServiceProvider", [](Ref& ref) {
        auto service = std::make_shared<GlobalHotkeyService>(appMessenger(), systemTimers());
        // The callback holds its own shared pointer, so the service is still alive when dispose()
        // runs.
        ref.onDispose([service]() { service->dispose(); });
        return service;
    });

const NotifierProvider<PendingFilesNotifier> pendingFilesProvider("pendingFilesProvider");
const NotifierProvider<ChatToOpenNotifier> chatToOpenProvider("chatToOpenProvider");
const NotifierProvider<SidePanelNotifier> sidePanelProvider("sidePanelProvider");
const NotifierProvider<ChatUnreadNotifier> chatUnreadProvider("chatUnreadProvider");

}  // namespace orvel
