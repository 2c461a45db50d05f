#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/store/Attachment.h"
#include "data/store/Rows.h"

namespace orvel::data {

// What the chat screen shows of one message.
struct ChatMessage {
    QString id;
    QString chatId;
    QString authorId;
    QString body;
    DbDateTime sentAt;
    MessageStatus status = MessageStatus::pending;
    std::optional<Attachment> attachment;
    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

// The newest messages of one chat, as far back as the screen's window reaches.
struct ChatMessageWindow {
    std::vector<ChatMessage> messages;  // oldest first
    bool hasOlder = false;              // the chat holds messages older than the first one here
    bool ownBefore = false;             // the user wrote one of those older messages
    friend bool operator==(const ChatMessageWindow&, const ChatMessageWindow&) = default;
};

// What the chat list shows of one chat.
struct ChatSummary {
    QString id;
    QString title;
    ChatKind kind = ChatKind::personal;
    std::optional<QString> peerId;
    QString lastText;
    std::optional<QString> lastAuthor;
    qint64 unread = 0;
    std::optional<DbDateTime> lastAt;
    bool muted = false;
    std::optional<QString> hint;
    friend bool operator==(const ChatSummary&, const ChatSummary&) = default;
};

// The attachment text is read by parseStoredAttachment: unreadable text gives no attachment,
// never an error.
ChatMessage messageFromRow(MessageRow row);
ChatSummary summaryFromRow(ChatRow row);

}  // namespace orvel::data
