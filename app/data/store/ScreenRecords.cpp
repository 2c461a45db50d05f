/*
 * Turns stored rows into screen records, taking each row by value so that its strings can be moved
 * on instead of copied; only the attachment is parsed on the way.
 */
#include "data/store/ScreenRecords.h"

namespace orvel::data {

ChatMessage messageFromRow(MessageRow row) {
    std::optional<Attachment> attachment = parseStoredAttachment(row.attachment);
    return ChatMessage{
        std::move(row.id), std::move(row.chatId), std::move(row.authorId), std::move(row.body), row.sentAt,
        row.status,        std::move(attachment)};
}

// ChatSummary is filled by position and takes unread before lastAt, the reverse of their order in
// ChatRow.
ChatSummary summaryFromRow(ChatRow row) {
    return ChatSummary{std::move(row.id),
                       std::move(row.title),
                       row.kind,
                       std::move(row.peerId),
                       std::move(row.lastText),
                       std::move(row.lastAuthor),
                       row.unread,
                       row.lastAt,
                       row.muted,
                       std::move(row.hint)};
}

}  // namespace orvel::data
