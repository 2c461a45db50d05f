#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "data/store/AppDatabase.h"
#include "data/store/ScreenRecords.h"

namespace orvel::data {

// Messages of `chatId` that someone else wrote and that are not read yet, looked for from the chat's
// unread bound on.
Condition unreadIncomingOf(const AppDatabase& db, const QString& chatId, const QString& ownUserId);
// Raises the chat's unread bound past every message, once all of them are read (inside the
// transaction that read them).
void markNothingUnreadIn(DbSession& s, const QString& chatId);
// Lowers the chat's unread bound to `sentMs` where it lies later: a message of someone else sent
// then is stored not read.
void lowerUnreadBoundIn(DbSession& s, const QString& chatId, qint64 sentMs);
// Messages whose id is one of the given rows' ids.
Condition messagesWithIds(const AppDatabase& db, const std::vector<MessageRow>& rows);

// Rows of the outbox (0 when the count reads as null); again after every change of the table.
WatchHandle watchOutboxCount(AppDatabase& db, std::function<void(const qint64&)> onCount,
                             std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {});
// A chat's messages in ascending sending time (compared as instants); again after every change
// of the messages table.
WatchHandle watchChatMessages(AppDatabase& db, const QString& chatId,
                              std::function<void(const std::vector<ChatMessage>&)> onMessages,
                              std::function<void(std::exception_ptr)> onError = {}, std::function<void()> onDone = {});

// The newest `size` messages of a chat (at least one), oldest first, and what lies before them;
// again after every change of the messages table. A long chat costs `size` rows a read.
WatchHandle watchChatMessageWindow(AppDatabase& db, const QString& chatId, const QString& ownUserId, int size,
                                   std::function<void(const ChatMessageWindow&)> onWindow,
                                   std::function<void(std::exception_ptr)> onError = {},
                                   std::function<void()> onDone = {});

}  // namespace orvel::data
