/*
 * Trims user input and checks its length before it becomes a message text or caption, throwing on
 * refusal.
 */
#include "chats/repository/MessageValidation.h"

#include "chats/ChatsTexts.h"
#include "chats/repository/ChatErrors.h"

namespace orvel::chats {

QString validateMessageText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) throw ChatArgumentError(QString::fromUtf16(chat_errors::emptyMessage));
    // The length is taken after trimming, so outer white space does not count: exactly 4096 units
    // pass, 4097 throw.
    if (trimmed.size() > kMaxMessageLength) throw ChatArgumentError(QString::fromUtf16(chat_errors::messageTooLong));
    return trimmed;
}

QString checkCaption(const QString& caption) {
    const QString trimmed = caption.trimmed();
    if (trimmed.size() > kMaxMessageLength) throw ChatArgumentError(QString::fromUtf16(chat_errors::captionTooLong));
    return trimmed;
}

}  // namespace orvel::chats
