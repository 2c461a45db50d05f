/*
 * Defines the providers of the two host clients and of the shell's small desktop states. Both
 * clients read the process's messenger while being built, so setAppMessenger has to run first or
 * they are left without a channel.
 */
#include "core/host/DesktopProviders.h"

#include "core/async/Clock.h"
#include "core/host/AppMessenger.h"
#include "core/host/DropRules.h"

namespace orvel {

void PendingFilesNotifier::addPendingFiles(const QStringList& paths) { setState(appendPendingFiles(state(), paths)); }

const Provider<std::shared_ptr<DesktopEventHub>> desktopEventHubProvider("desktopEventHubProvider", [](Ref&) {
    return std::make_shared<DesktopEventHub>(appMessenger());
});

const Provider<std::shared_ptr<GlobalHotkeyService>> globalHotkeyServiceProvider(
    "globalHotkeyServiceProvider", [](Ref& ref) {
        auto service = std::make_shared<GlobalHotkeyService>(appMessenger(), systemTimers());
        // The callback shares ownership, so the service lives at least until disposal; its channel
        // handler is then removed even if someone else still holds the service.
        ref.onDispose([service]() { service->dispose(); });
        return service;
    });

const NotifierProvider<PendingFilesNotifier> pendingFilesProvider("pendingFilesProvider");
const NotifierProvider<ChatToOpenNotifier> chatToOpenProvider("chatToOpenProvider");
const NotifierProvider<SidePanelNotifier> sidePanelProvider("sidePanelProvider");

}  // namespace orvel
