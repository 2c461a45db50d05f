#include "chats/list/ChatListRoutes.h"

#include "chats/list/ChatListState.h"
#include "chats/list/ChatListTexts.h"
#include "design/kit/KitTexts.h"
#include "foundation/routing/RouteArgs.h"
#include "foundation/routing/RouteTable.h"
#include "foundation/routing/RouterProvider.h"
#include "foundation/shell/ShellHooks.h"
#include "foundation/text/AppStrings.h"

namespace orvel {

void pushChatListRoute(ProviderContainer& container, const QString& path) {
    [[maybe_unused]] QCoro::Task<QVariant> shown = container.read(routerProvider)->push(path);
}

QString askAssistantFromChatList(ProviderContainer& container) {
    const std::shared_ptr<ShellHooks> hooks = container.read(shellHooksProvider);
    if (hooks && hooks->askAssistantFromHotkey) {
        hooks->askAssistantFromHotkey();
        return {};
    }
    const QString route = chatRoutePath(QString::fromLatin1(kAssistantChatId));
    if (!locationHasScreen(route)) return design::kittext::comingSoonQuoted(uiText(chat_list_texts::askOrvel));
    pushChatListRoute(container, route);
    return {};
}

void plugChatListHooks(ProviderContainer& container) {
    container.read(shellHooksProvider)->clearSearch = [scope = &container]() {
        auto& search = scope->notifier(chatSearchQueryProvider);
        const std::optional<QString> query = search.state();
        if (!query) return false;
        if (query->isEmpty()) {
            search.setState(std::nullopt);
            return false;
        }
        search.setState(QString());
        return true;
    };
}

}  // namespace orvel
