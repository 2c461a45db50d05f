/*
 * Finds the unread divider and the first own message once, when a list is taken in, and works out
 * everything else about a row on demand. The list runs oldest first while rows count from the
 * newest, so either number converts to the other as count - 1 - n. A null list acts as an empty
 * one, with both positions left at -1.
 */
#include "chats/conversation/MessageRows.h"

#include <algorithm>

#include "chats/conversation/ConversationTexts.h"
#include "chats/conversation/MessageTextRules.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

MessageRows::MessageRows(std::shared_ptr<const std::vector<data::ChatMessage>> messages, Inputs inputs)
    : messages_(std::move(messages)), inputs_(std::move(inputs)) {
    if (!messages_) return;
    const auto own = std::find_if(messages_->begin(), messages_->end(),
                                  [&](const data::ChatMessage& m) { return m.authorId == inputs_.ownUserId; });
    firstOwnIndex_ = own == messages_->end() ? -1 : qsizetype(own - messages_->begin());
    unreadRow_ = findUnreadRow();
}

int MessageRows::findUnreadRow() const {
    // Above the first unread incoming message: the unreadAtOpen-th incoming one from the end (the
    // oldest incoming one when fewer are loaded); the user's own messages are never unread.
    const int n = count();
    if (inputs_.unreadAtOpen <= 0 || n == 0) return -1;
    int index = -1;
    qint64 incoming = 0;
    // For [in, in, own, in] with 2 unread, index 3 counts first, the own message is skipped and
    // index 1 completes the count, giving row 4 - 1 - 1 = 2.
    for (int i = n - 1; i >= 0 && incoming < inputs_.unreadAtOpen; --i) {
        if ((*messages_)[size_t(i)].authorId == inputs_.ownUserId) continue;
        index = i;
        ++incoming;
    }
    return index < 0 ? -1 : n - index - 1;
}

// The row must be within the count; it is not checked here.
MessageRows::Row MessageRows::row(int rowIndex) const {
    const int n = count();
    Row out;
    out.index = n - rowIndex - 1;
    const data::ChatMessage& message = (*messages_)[size_t(out.index)];
    const data::ChatMessage* previous = out.index > 0 ? &(*messages_)[size_t(out.index - 1)] : nullptr;
    const data::ChatMessage* next = out.index + 1 < n ? &(*messages_)[size_t(out.index + 1)] : nullptr;
    const QDateTime at = message.sentAt.toQDateTime();

    out.mine = message.authorId == inputs_.ownUserId;
    out.newDay = !previous || !isSameLocalDay(previous->sentAt.toQDateTime(), at);
    // A new day starts a new run even for the same author, and lastOfRun mirrors this with the
    // next message.
    out.firstOfRun = !previous || previous->authorId != message.authorId || out.newDay;
    out.lastOfRun = !next || next->authorId != message.authorId || !isSameLocalDay(next->sentAt.toQDateTime(), at);
    out.unreadDivider = rowIndex == unreadRow();
    // With no own message loaded, every row qualifies unless ownBefore is set.
    out.firstMessage = !inputs_.ownBefore && (firstOwnIndex_ < 0 || out.index < firstOwnIndex_);
    if (!out.mine) {
        const auto found = inputs_.contacts.constFind(message.authorId);
        if (found != inputs_.contacts.constEnd()) out.sender = *found;
        if (inputs_.group) out.authorName = out.sender ? out.sender->name : uiText(conversation_texts::participant);
    }
    return out;
}

}  // namespace orvel::chats
