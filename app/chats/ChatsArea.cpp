#include "chats/ChatsArea.h"

#include "chats/conversation/ConversationShell.h"
#include "chats/list/ChatListRoutes.h"
#include "chats/list/ChatListScreens.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "data/realtime/RealtimeProviders.h"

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
        // Before anyone signs in: the stored identity still names the device that wrote the number.
        spawn(data::upgradeSequenceKeys(container.read(settingsStoreProvider)), QStringLiteral("realtime"));
        plugChatListHooks(container);
        container.read(deletedChatPurgesProvider);
    });
}

}  // namespace orvel::chats
