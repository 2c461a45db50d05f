/*
 * Watches the repository's chats once and derives from that stream the ordered list and the
 * shell's unread counts. chatListProvider carries the list as the repository gives it, and the
 * other two read from it, so neither needs a watch of its own. Pins are joined in only for the
 * ordered list.
 */
#include "chats/listing/ChatListProviders.h"

#include <climits>

#include "chats/listing/ChatListOrder.h"
#include "chats/listing/PinnedChats.h"
#include "chats/repository/RepositoryStreams.h"

namespace orvel::chats {

using ChatList = std::vector<data::ChatSummary>;

const data::StreamProvider<ChatList> chatListProvider(
    QStringLiteral("chatListProvider"), [](Ref& ref, data::StreamSink<ChatList> sink) {
        return followRepository(ref, sink, [](ChatRepository& repo, const data::StreamSink<ChatList>& out) {
            return repo.watchChatList([out](const ChatList& list) { out.data(list); },
                                      [out](std::exception_ptr e) { out.error(e); });
        });
    });

const Provider<AsyncValue<ChatList>> chatListStreamProvider(QStringLiteral("chatListStreamProvider"), [](Ref& ref) {
    const QStringList pinned = ref.watch(pinnedChatsProvider);
    const AsyncValue<ChatList> list = ref.watch(chatListProvider);
    // A change of the pins alone also reorders the list; without a value, loading and errors pass
    // through as they are.
    if (const ChatList* chats = list.valueOrNull()) return AsyncValue<ChatList>::data(orderChatList(*chats, pinned));
    return list;
});

std::optional<std::vector<ChatUnread>> chatUnreadsOf(Ref& ref) {
    const AsyncValue<ChatList> list = ref.watch(chatListProvider);
    const ChatList* chats = list.valueOrNull();
    if (!chats) return std::nullopt;
    std::vector<ChatUnread> out;
    out.reserve(chats->size());
    // Unread counts are 64-bit here and int in the shell, so a larger count stops at INT_MAX
    // instead of wrapping.
    for (const data::ChatSummary& c : *chats) out.push_back(ChatUnread{c.id, int(std::min<qint64>(c.unread, INT_MAX))});
    return out;
}

}  // namespace orvel::chats
