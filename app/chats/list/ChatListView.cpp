/*
 * Turns the chat summaries and the view state into the flat row list of the chat screen, with its
 * counters and empty hint. A first pass over the chats fills the per-chat flags, folder counts and
 * awaiting indices; the rows are then appended in display order from those results. Rows and
 * awaiting entries hold indices into the inputs' chats, so a view is valid only together with the
 * inputs it was built from.
 */
#include "chats/list/ChatListView.h"

#include "chats/list/ChatListTexts.h"
#include "chats/listing/ChatListOrder.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

namespace {

// An empty list also answers true. The whole list is looked at, so an archived or deleted ordinary
// chat still makes this false.
bool onlyAssistantOrSystem(const std::vector<data::ChatSummary>& chats) {
    for (const data::ChatSummary& c : chats)
        if (c.id != kAssistantChatId && !c.id.startsWith(QStringLiteral("sys:"))) return false;
    return true;
}

}  // namespace

ChatListView buildChatListView(const ChatListInputs& in) {
    namespace t = chat_list_texts;
    ChatListView view;
    if (!in.chats) return view;  // loading or failed: no rows
    const std::vector<data::ChatSummary>& chats = *in.chats;
    const int n = int(chats.size());
    std::vector<char> listed(size_t(n), 0), archived(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const data::ChatSummary& c = chats[size_t(i)];
        listed[size_t(i)] = isChatListed(in.visibility, c);
        archived[size_t(i)] = isChatArchived(in.visibility, c);
        if (archived[size_t(i)]) ++view.archivedCount;
        // Each chat adds one per matching folder, not its number of unread messages: a chat with 7
        // unread that matches two folders adds 1 to both. The query and the current folder play no
        // part.
        if (listed[size_t(i)] && c.unread > 0)
            for (int f = 0; f < kChatFilterCount; ++f)
                if (chatFolderMatches(ChatFilter(f), c)) ++view.folderUnread[size_t(f)];
        if (isAwaitingReply(in.visibility, c)) view.awaiting.push_back(i);
    }

    const bool plain = in.query.isEmpty();
    auto chatRow = [&](int i, bool inArchive) {
        const data::ChatSummary& c = chats[size_t(i)];
        ChatListRow row;
        row.kind = inArchive ? ChatListRowKind::archivedChat : ChatListRowKind::chat;
        row.key = inArchive ? QStringLiteral("a-") + c.id : c.id;
        row.chat = i;
        row.pinned = c.id != kAssistantChatId && in.pinned.contains(c.id);
        row.verified = c.peerId && in.verifiedIds.contains(*c.peerId);
        row.selected = in.wide && in.selectedId && *in.selectedId == c.id;
        return row;
    };

    if (!in.wide && plain && in.folder == ChatFilter::all && !view.awaiting.empty())
        view.rows.push_back({ChatListRowKind::awaiting, QStringLiteral("awaiting-reply")});

    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (!listed[size_t(i)]) continue;
        const data::ChatSummary& c = chats[size_t(i)];
        if (!chatFolderMatches(in.folder, c) || !matchesChatSearch(in.query, c)) continue;
        ChatListRow row = chatRow(i, false);
        // Only matches count for the divider: when chats 1 and 4 pass the filters, the row of chat
        // 1 goes without and that of chat 4 gets one.
        row.divider = any;
        any = true;
        view.rows.push_back(std::move(row));
    }
    if (!any) {
        view.emptyText = !plain                             ? uiText(t::nothingFound)
                         : in.folder == ChatFilter::clients ? uiText(t::clientsEmpty)
                                                            : uiText(t::noChats);
        view.rows.push_back({ChatListRowKind::empty, QStringLiteral("chats-empty")});
    }
    if (in.serverConfigured && plain && in.folder == ChatFilter::all && onlyAssistantOrSystem(chats))
        view.rows.push_back({ChatListRowKind::findSomeone, QStringLiteral("chats-empty-hint")});
    if (plain && view.archivedCount > 0) {
        // The row stands for no chat, hence -1, and has its divider on.
        view.rows.push_back({ChatListRowKind::archive, QStringLiteral("archive-row"), -1, true});
        if (in.archiveExpanded)
            for (int i = 0; i < n; ++i)
                if (archived[size_t(i)]) view.rows.push_back(chatRow(i, true));
    }
    return view;
}

std::vector<ChatAvatarSource> awaitingAvatars(const ChatListInputs& in, const ChatListView& view) {
    std::vector<ChatAvatarSource> out;
    if (!in.chats) return out;
    out.reserve(view.awaiting.size());
    for (int i : view.awaiting) out.push_back(chatAvatarSource((*in.chats)[size_t(i)]));
    return out;
}

QString awaitingSummaryOf(const ChatListInputs& in, const ChatListView& view) {
    std::vector<const data::ChatSummary*> chats;
    if (!in.chats) return {};
    chats.reserve(view.awaiting.size());
    // The pointers lead into the inputs' vector, which the shared pointer in the inputs keeps
    // alive during the call.
    for (int i : view.awaiting) chats.push_back(&(*in.chats)[size_t(i)]);
    return awaitingSummary(chats);
}

}  // namespace orvel::chats
