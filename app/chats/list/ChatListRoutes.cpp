/*
 * Opens pages from the chat list and gives the shell a hook for clearing the search. Pages go
 * through the container's navigator, and the task a push returns is dropped. The hook works on the
 * state of chatSearchQueryProvider as it stands at each call.
 */
#include "chats/list/ChatListRoutes.h"

#include "chats/list/ChatListState.h"
#include "chats/list/ChatListTexts.h"
#include "core/hooks/ShellHooks.h"
#include "core/navigation/Navigator.h"
#include "core/navigation/RouteArgs.h"
#include "core/text/AppStrings.h"
#include "core/text/ComingSoon.h"

namespace orvel::chats {

void pushChatListRoute(ProviderContainer& container, const QString& path) {
    [[maybe_unused]] QCoro::Task<QVariant> shown = container.read(navigatorProvider)->push(path);
}

QString askAssistantFromChatList(ProviderContainer& container) {
    const std::shared_ptr<ShellHooks> hooks = container.read(shellHooksProvider);
    if (hooks && hooks->askAssistantFromScreen) {
        hooks->askAssistantFromScreen();
        return {};
    }
    const QString route = chatRoutePath(QString::fromLatin1(kAssistantChatId));
    const std::shared_ptr<Navigator> navigator = container.read(navigatorProvider);
    if (!navigator || !navigator->hasScreen(route)) return comingSoonQuotedText(uiText(chat_list_texts::askOrvel));
    pushChatListRoute(container, route);
    return {};
}

void plugChatListHooks(ProviderContainer& container) {
    // The lambda keeps the container's address, so the container has to outlive the hook. With
    // "ab" typed, the first call leaves "" and returns true, the second sets nullopt and returns
    // false, and further calls just return false.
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

}  // namespace orvel::chats
