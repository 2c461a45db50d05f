#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <variant>
#include <vector>

#include "chats/repository/IncomingEvents.h"
#include "data/store/AppDatabase.h"

namespace orvel {
class AppStrings;
}

namespace orvel::chats {

// What a chat's preview is written with: own messages show `you` as their last author.
struct PreviewContext {
    QString ownUserId;
    QString you;
    const AppStrings* strings = nullptr;
};
// The context in the current application language.
PreviewContext previewContextFor(const QString& ownUserId);

// The chat's last text and author from its newest message, inside the caller's transaction.
void refreshPreviewIn(data::DbSession& s, const data::AppDatabase& db, const QString& chatId,
                      const PreviewContext& context);
// Deletes the chat's messages with these ids and their queued rows (of this chat only).
void deleteMessagesIn(data::DbSession& s, const data::AppDatabase& db, const QString& chatId,
                      const std::vector<QString>& ids);

// One delivered envelope as the repository applies it, decided before any write.
namespace incoming {
struct Drop {};
struct Message {
    QString id;
    QString chatId;
    QString author;
    QString body;
    std::optional<QString> attachmentText;
    QString preview;
    data::DbDateTime at;
    bool fromMe = false;
    QString peer;
    QString newChatTitle;  // for a chat made by this message, unless the peer is a contact
};
struct SystemMessage {
    QString id;
    QString chatId;
    QString text;
    QString title;
    data::DbDateTime at;
};
struct Receipt {
    QString chatId;
    std::vector<QString> messageIds;
    data::MessageStatus target = data::MessageStatus::delivered;
};
struct Privacy {
    PrivacyEvent event;
};
struct Signal {
    IncomingSignal signal;
};
}  // namespace incoming
using IncomingOp = std::variant<incoming::Drop, incoming::Message, incoming::SystemMessage, incoming::Receipt,
                                incoming::Privacy, incoming::Signal>;

struct AppliedOps {
    // How many leading ops took effect (including those that write nothing).
    int consumed = 0;
    // Per consumed op: whether it stored a new message.
    std::vector<bool> stored;
    // The failure of op `consumed`, which took no effect; none when the ops ran out or the time did.
    std::exception_ptr failure;
};

// Applies ops in order inside the caller's transaction, each whole or not at all, until they run out,
// one fails (it alone is undone) or `budgetMs` of work has passed. A chat row is read once per
// call (inserted when a message needs it) and written once per call with its newest last text and
// its raised unread count. Incoming messages into the chats `readOnArrival` names are stored read
// and raise no count.
AppliedOps applyIncomingOps(data::DbSession& s, const data::AppDatabase& db, const std::vector<IncomingOp>& ops,
                            const PreviewContext& context, qint64 budgetMs,
                            const std::vector<QString>& readOnArrival = {});

}  // namespace orvel::chats
