/*
 * Decides, from a chat's summary and the stored visibility alone, in which folder a chat belongs
 * and whether it is listed, archived, found by a search or awaiting a reply. Listing and archiving
 * both rest on the deletion test and exclude each other, so a chat is never in both places.
 */
#include "chats/list/ChatListFilters.h"

#include "chats/listing/ChatListOrder.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

using data::ChatKind;
using data::ChatSummary;

QString chatFilterLabel(ChatFilter filter) {
    switch (filter) {
        case ChatFilter::all:
            return uiText({u"Все", u"All"});
        case ChatFilter::personal:
            return uiText({u"Личные", u"Personal"});
        case ChatFilter::work:
            return uiText({u"Работа", u"Work"});
        case ChatFilter::clients:
            return uiText({u"Клиенты", u"Clients"});
    }
    return {};
}

bool chatFolderMatches(ChatFilter folder, const ChatSummary& chat) {
    switch (folder) {
        case ChatFilter::all:
            return true;
        case ChatFilter::personal:
            return chat.kind == ChatKind::personal || chat.kind == ChatKind::group || chat.kind == ChatKind::assistant;
        case ChatFilter::work:
            return chat.kind == ChatKind::work;
        case ChatFilter::clients:
            return false;
    }
    return false;
}

bool isChatDeleted(const ChatVisibility& visibility, const ChatSummary& chat) {
    const std::optional<QDateTime> deletedAt = visibility.deletedAt(chat.id);
    if (!deletedAt) return false;
    if (!chat.lastAt) return true;
    // The last message has microseconds, the deletion is compared in milliseconds times 1000. For
    // a deletion at 5 ms, a message at 5000 µs stays hidden and one at 5001 µs brings the chat
    // back.
    return chat.lastAt->microsSinceEpoch() <= deletedAt->toMSecsSinceEpoch() * 1000;
}

bool isChatListed(const ChatVisibility& visibility, const ChatSummary& chat) {
    // Tested first, so no stored archive or deletion entry can hide the assistant.
    if (chat.id == kAssistantChatId) return true;
    if (visibility.isArchived(chat.id)) return false;
    return !isChatDeleted(visibility, chat);
}

bool isChatArchived(const ChatVisibility& visibility, const ChatSummary& chat) {
    if (chat.id == kAssistantChatId) return false;
    return visibility.isArchived(chat.id) && !isChatDeleted(visibility, chat);
}

QString normalizedChatQuery(const QString& query) { return query.trimmed().toLower(); }

bool matchesChatSearch(const QString& query, const ChatSummary& chat) {
    if (query.isEmpty()) return true;
    return chat.title.toLower().contains(query) || chat.lastText.toLower().contains(query);
}

bool isAwaitingReply(const ChatVisibility& visibility, const ChatSummary& chat) {
    // Archived and deleted chats drop out through isChatListed, and a chat without unread messages
    // does not count even if its hint remains.
    return isChatListed(visibility, chat) && chat.hint && !chat.hint->isEmpty() && chat.unread >= 1;
}

}  // namespace orvel::chats
