#include "data/store/ScreenRecords.h"

namespace orvel {

ChatMessage messageFromRow(const MessageRow& row) {
    return ChatMessage{row.id, row.chatId, row.authorId, row.body, row.sentAt, row.status,
                       parseStoredAttachment(row.attachment)};
}

ChatSummary summaryFromRow(const ChatRow& row) {
    return ChatSummary{row.id,         row.title,  row.kind,   row.peerId, row.lastText,
                       row.lastAuthor, row.unread, row.lastAt, row.muted,  row.hint};
}

}  // namespace orvel
