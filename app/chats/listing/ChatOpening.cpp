#include "chats/listing/ChatOpening.h"

#include "core/host/DesktopProviders.h"
#include "core/navigation/Navigator.h"
#include "core/navigation/RouteArgs.h"

namespace orvel::chats {

void openChatById(ProviderContainer& container, bool wideLayout, const QString& chatId, bool closeCurrent) {
    const std::shared_ptr<Navigator> router = container.read(navigatorProvider);
    if (wideLayout) {
        container.notifier(chatToOpenProvider).set(chatId);
        // The pane is on the home: every page over it goes, or the chat would open hidden behind one.
        if (closeCurrent)
            while (router->pageNames().size() > 1 && router->pop()) {}
        return;
    }
    if (closeCurrent) router->pop();
    // The push completes when the chat page is popped; nothing waits for that here.
    [[maybe_unused]] QCoro::Task<QVariant> shown = router->push(chatRoutePath(chatId));
}

}  // namespace orvel::chats
