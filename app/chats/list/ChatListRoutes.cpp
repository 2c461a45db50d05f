#include "chats/list/ChatListRoutes.h"

#include "core/navigation/RouteArgs.h"
#include "core/navigation/Navigator.h"
#include "core/hooks/ShellHooks.h"

namespace orvel {

void pushChatListRoute(ProviderContainer& container, const QString& path) {
    [[maybe_unused]] QCoro::Task<QVariant> shown = container.read(navigatorProvider)->push(path);
}

void askAssistantFromChatList(ProviderContainer& container) {
    const std::shared_ptr<ShellHooks> hooks = container.read(shellHooksProvider);
    if (hooks && hooks->askAssistantFromHotkey) hooks->askAssistantFromHotkey();
    else pushChatListRoute(container, chatRoutePath(QString::fromLatin1(kAssistantChatId)));
}

}  // namespace orvel
