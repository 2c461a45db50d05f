#include "chats/ChatsArea.h"

#include "chats/conversation/ConversationShell.h"
#include "chats/list/ChatListRoutes.h"
#include "chats/list/ChatListScreens.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/repository/ChatRepositoryProviders.h"

namespace orvel::chats {

namespace {

// The splash waits for the signed-in user's store to open or fail.
LocalStoreState userStoreState(Ref& ref) {
    const AsyncValue<std::shared_ptr<ChatRepository>> store = ref.watch(chatRepositoryProvider);
    if (store.hasError()) return LocalStoreState::Failed;
    return store.hasValue() ? LocalStoreState::Ready : LocalStoreState::Loading;
}

}  // namespace

void installChatsArea(AreaInstall& install) {
    registerChatListScreens();
    registerConversationScreens();
    install.shellInputs.chatList = chatUnreadsOf;
    install.shellInputs.localStore = userStoreState;
    install.withContainer.push_back([](ProviderContainer& container) {
        plugChatListHooks(container);
        container.read(deletedChatPurgesProvider);
    });
}

}  // namespace orvel::chats
