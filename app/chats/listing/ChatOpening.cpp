#include "chats/listing/ChatOpening.h"

#include "foundation/desktop/DesktopProviders.h"
#include "foundation/routing/RouteArgs.h"
#include "foundation/routing/RouterProvider.h"

namespace orvel {

void openChatById(ProviderContainer& container, bool wideLayout, const QString& chatId, bool closeCurrent) {
    const std::shared_ptr<Router> router = container.read(routerProvider);
    if (wideLayout) {
        container.notifier(chatToOpenProvider).set(chatId);
        if (closeCurrent) router->pop();
        return;
    }
    if (closeCurrent) router->pop();
    // The push completes when the chat page is popped; nothing waits for that here.
    [[maybe_unused]] QCoro::Task<QVariant> shown = router->push(chatRoutePath(chatId));
}

}  // namespace orvel
