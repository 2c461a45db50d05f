/*
 * Drops every occurrence of the assistant's id from the stored pins and keeps the rest in order;
 * watching the store provider causes the rebuild.
 */
#include "chats/listing/PinnedChats.h"

#include "chats/listing/ChatListOrder.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"

namespace orvel::chats {

QStringList PinnedChats::build(Ref& ref) {
    QStringList ids = ref.watch(settingsStoreProvider)->pinnedChats();
    ids.removeAll(kAssistantChatId);
    return ids;
}

const NotifierProvider<PinnedChats> pinnedChatsProvider(QStringLiteral("pinnedChatsProvider"));

}  // namespace orvel::chats
