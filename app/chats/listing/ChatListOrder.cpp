/*
 * Builds the chat list's display order and makes up an assistant entry when the given chats have
 * none.
 */
#include "chats/listing/ChatListOrder.h"

#include <QHash>
#include <QSet>

#include "chats/ChatsTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

using data::ChatKind;
using data::ChatSummary;

ChatSummary assistantPlaceholder() {
    ChatSummary s;
    s.id = kAssistantChatId;
    s.title = QStringLiteral("Orvel");
    s.kind = ChatKind::assistant;
    s.lastText = uiText(chat_texts::assistantPlaceholder);
    return s;
}

// With chats b, orvel, a, c and pins c, x, b the result is orvel, c, b, a: x has no chat and is
// skipped, and a is the one left over.
std::vector<ChatSummary> orderChatList(const std::vector<ChatSummary>& chats, const QStringList& pinnedIds) {
    std::vector<ChatSummary> out;
    out.reserve(chats.size() + 1);
    const ChatSummary* assistant = nullptr;
    QHash<QString, const ChatSummary*> byId;
    for (const ChatSummary& chat : chats) {
        if (!assistant && chat.id == kAssistantChatId) assistant = &chat;
        // The first chat with an id wins. The pointers lead into chats, which isn't changed while
        // they are used.
        if (!byId.contains(chat.id)) byId.insert(chat.id, &chat);
    }
    out.push_back(assistant ? *assistant : assistantPlaceholder());

    QSet<QString> pinned;
    for (const QString& id : pinnedIds) {
        if (id == kAssistantChatId || pinned.contains(id)) continue;
        const auto it = byId.constFind(id);
        if (it == byId.constEnd()) continue;
        pinned.insert(id);
        out.push_back(**it);
    }
    for (const ChatSummary& chat : chats)
        if (chat.id != kAssistantChatId && !pinned.contains(chat.id)) out.push_back(chat);
    return out;
}

}  // namespace orvel::chats
