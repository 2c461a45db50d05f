#include "chats/listing/ChatListProviders.h"

#include <climits>

#include "chats/listing/ChatListOrder.h"
#include "chats/listing/PinnedChats.h"
#include "chats/repository/RepositoryStreams.h"

namespace orvel {

using ChatList = std::vector<ChatSummary>;

const StreamProvider<ChatList> chatListProvider(QStringLiteral("chatListProvider"), [](Ref& ref, StreamSink<ChatList> sink) {
    return followRepository(ref, sink, [](ChatRepository& repo, const StreamSink<ChatList>& out) {
        return repo.watchChatList([out](const ChatList& list) { out.data(list); },
                                  [out](std::exception_ptr e) { out.error(e); });
    });
});

const StreamProvider<ChatList> chatListStreamProvider(
    QStringLiteral("chatListStreamProvider"), [](Ref& ref, StreamSink<ChatList> sink) {
        const QStringList pinned = ref.watch(pinnedChatsProvider);
        return followRepository(ref, sink, [pinned](ChatRepository& repo, const StreamSink<ChatList>& out) {
            return repo.watchChatList([out, pinned](const ChatList& list) { out.data(orderChatList(list, pinned)); },
                                      [out](std::exception_ptr e) { out.error(e); });
        });
    });

std::optional<std::vector<ChatUnread>> chatUnreadsOf(Ref& ref) {
    const AsyncValue<ChatList> list = ref.watch(chatListProvider);
    const ChatList* chats = list.valueOrNull();
    if (!chats) return std::nullopt;
    std::vector<ChatUnread> out;
    out.reserve(chats->size());
    for (const ChatSummary& c : *chats) out.push_back(ChatUnread{c.id, int(std::min<qint64>(c.unread, INT_MAX))});
    return out;
}

}  // namespace orvel
