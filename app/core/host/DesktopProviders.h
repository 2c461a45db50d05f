#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "core/host/DesktopEventHub.h"
#include "core/host/GlobalHotkeyService.h"
#include "core/providers/Providers.h"

namespace orvel {

// Files waiting to be attached to a message, at most 20.
class PendingFilesNotifier : public Notifier<QStringList> {
public:
    QStringList build(Ref&) override { return {}; }
    void addPendingFiles(const QStringList& paths);
    void clearPendingFiles() { setState({}); }
};

// The chat shown in the chat pane of the wide layout, or none.
class ChatToOpenNotifier : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
    void set(const std::optional<QString>& chatId) { setState(chatId); }
};

// Whether the assistant side panel of very wide windows is switched on.
class SidePanelNotifier : public Notifier<bool> {
public:
    bool build(Ref&) override { return true; }
    bool toggleSidePanel() {
        setState(!state());
        return state();
    }
};

extern const Provider<std::shared_ptr<DesktopEventHub>> desktopEventHubProvider;
extern const Provider<std::shared_ptr<GlobalHotkeyService>> globalHotkeyServiceProvider;
extern const NotifierProvider<PendingFilesNotifier> pendingFilesProvider;
extern const NotifierProvider<ChatToOpenNotifier> chatToOpenProvider;
extern const NotifierProvider<SidePanelNotifier> sidePanelProvider;

}  // namespace orvel
