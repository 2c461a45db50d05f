#pragma once

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "chats/list/AwaitingReply.h"
#include "chats/list/ChatListFilters.h"

namespace orvel::chats {

// Everything one build of the chat list reads.
struct ChatListInputs {
    std::shared_ptr<const std::vector<data::ChatSummary>> chats;  // display order (orderChatList); null reads as none
    ChatVisibility visibility;
    QStringList pinned;
    QSet<QString> verifiedIds;
    QDateTime now;
    bool wide = false;
    std::optional<QString> selectedId;  // the chat shown in the right pane (wide layouts only)
    bool serverConfigured = false;
    ChatFilter folder = ChatFilter::all;
    QString query;  // normalised; empty while the search is closed
    bool archiveExpanded = false;
};

enum class ChatListRowKind { awaiting, chat, empty, findSomeone, archive, archivedChat };

// One row of the list after the header. Chat rows point into the inputs' chats.
struct ChatListRow {
    ChatListRowKind kind = ChatListRowKind::chat;
    QString key;  // the chat id ("a-" and the id inside the archive), or the row's fixed key
    int chat = -1;
    bool divider = false;  // a divider above the row
    bool pinned = false;
    bool verified = false;
    bool selected = false;
    friend bool operator==(const ChatListRow&, const ChatListRow&) = default;
};

struct ChatListView {
    std::vector<ChatListRow> rows;
    std::array<int, kChatFilterCount> folderUnread{};  // listed chats with unread messages per folder
    int archivedCount = 0;
    std::vector<int> awaiting;  // chat indices in list order
    QString emptyText;          // the hint of the empty row, when there is one
};

ChatListView buildChatListView(const ChatListInputs& in);

// The awaiting card's inputs from a view.
std::vector<ChatAvatarSource> awaitingAvatars(const ChatListInputs& in, const ChatListView& view);
QString awaitingSummaryOf(const ChatListInputs& in, const ChatListView& view);

}  // namespace orvel::chats
