/*
 * Builds the conditions, bound updates and live queries that run over the messages, outbox and
 * unread bound tables. A chat's unread bound is a row with the instant from which unread messages
 * are looked for: a condition here reads it, and two updates raise and lower it. The watches hand
 * AppDatabase::watch a table name, a query and the callbacks; the message watches also turn rows
 * into screen records. A query can run again long after the call that made it, so each captures
 * copies.
 */
#include "data/store/StoreQueries.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace orvel::data {

// The bound just narrows the range, while author and status still decide. It must therefore never
// lie later than an unread incoming message, or that message would be missed. Without a bound row,
// coalesce falls back to the smallest qint64, which leaves out no instant.
Condition unreadIncomingOf(const AppDatabase& db, const QString& chatId, const QString& ownUserId) {
    const auto& m = db.messages;
    // From the chat's bound on, a range of messages_by_chat; a chat without a bound from its start.
    const Condition fromBound{QStringLiteral("%1 >= coalesce((SELECT from_ms FROM %2 WHERE chat_id = ?), %3)")
                                  .arg(m.sentAt().instant, quoted(QString::fromLatin1(schema::kUnreadBounds)))
                                  .arg(std::numeric_limits<qint64>::min()),
                              {chatId}};
    return m.chatId().equals(chatId) && fromBound && m.authorId().notEquals(ownUserId) &&
           m.status().notEqualsLiteral(MessageStatus::read);
}

void markNothingUnreadIn(DbSession& s, const QString& chatId) {
    // Written only when it changes: a chat read already costs no write.
    static const QString table = quoted(QString::fromLatin1(schema::kUnreadBounds));
    static const QString insert = QStringLiteral("INSERT OR IGNORE INTO %1 (chat_id, from_ms) VALUES (?, %2)")
                                      .arg(table)
                                      .arg(schema::kNothingUnread);
    static const QString raise = QStringLiteral("UPDATE %1 SET from_ms = %2 WHERE chat_id = ? AND from_ms <> %2")
                                     .arg(table)
                                     .arg(schema::kNothingUnread);
    // OR IGNORE leaves an existing row as it is and 0 comes back, which leads on to the update; a
    // chat without a row is done after the insert.
    if (s.connection().execute(insert, {chatId}) == 0) s.connection().execute(raise, {chatId});
}

// With a bound of 9000, a message sent at 4000 moves it to 4000 and one sent at 9500 changes
// nothing. A chat without a row stays without one, since its messages are already looked for from
// the start.
void lowerUnreadBoundIn(DbSession& s, const QString& chatId, qint64 sentMs) {
    static const QString sql = QStringLiteral("UPDATE %1 SET from_ms = ? WHERE chat_id = ? AND from_ms > ?")
                                   .arg(quoted(QString::fromLatin1(schema::kUnreadBounds)));
    s.connection().execute(sql, {sentMs, chatId, sentMs});
}

Condition messagesWithIds(const AppDatabase& db, const std::vector<MessageRow>& rows) {
    std::vector<QString> ids;
    ids.reserve(rows.size());
    for (const auto& r : rows) ids.push_back(r.id);
    return db.messages.id().isIn(ids);
}

WatchHandle watchOutboxCount(AppDatabase& db, std::function<void(const qint64&)> onCount,
                             std::function<void(std::exception_ptr)> onError, std::function<void()> onDone) {
    const OutboxTable outbox = db.outbox;
    std::function<qint64(DbSession&)> query = [outbox](DbSession& s) {
        const SqlValue v = s.connection().queryValue(QStringLiteral("SELECT count(") + outbox.id().qualified +
                                                     QStringLiteral(") FROM ") + outbox.fromClause());
        return isNull(v) ? qint64(0) : fromSql<qint64>(v);
    };
    return db.watch<qint64>({outbox.actualName()}, std::move(query), std::move(onCount), std::move(onError),
                            std::move(onDone));
}

WatchHandle watchChatMessages(AppDatabase& db, const QString& chatId,
                              std::function<void(const std::vector<ChatMessage>&)> onMessages,
                              std::function<void(std::exception_ptr)> onError, std::function<void()> onDone) {
    const MessagesTable messages = db.messages;
    std::function<std::vector<ChatMessage>(DbSession&)> query = [messages, chatId](DbSession& s) {
        // The empty last field sets no limit, so each run reads and converts the whole chat.
        auto rows = selectRows(s, messages, {messages.chatId().equals(chatId), messages.sendingOrder(), {}});
        std::vector<ChatMessage> out;
        out.reserve(rows.size());
        for (auto& r : rows) out.push_back(messageFromRow(std::move(r)));
        return out;
    };
    return db.watch<std::vector<ChatMessage>>({messages.actualName()}, std::move(query), std::move(onMessages),
                                              std::move(onError), std::move(onDone));
}

WatchHandle watchChatMessageWindow(AppDatabase& db, const QString& chatId, const QString& ownUserId, int size,
                                   std::function<void(const ChatMessageWindow&)> onWindow,
                                   std::function<void(std::exception_ptr)> onError, std::function<void()> onDone) {
    const MessagesTable messages = db.messages;
    // A size of 0 or less becomes 1. Being 64-bit, the value can take the extra row added below
    // even at the largest int.
    const qint64 limit = std::max(size, 1);
    // The user's first message in the chat, looked up once a watch; a later first one can only
    // arrive at the newest end, inside the window. Read and written on the worker only.
    struct FirstOwn {
        bool looked = false;
        std::optional<qint64> atMicros;
    };
    // Shared, because std::function may copy the query and the copies must see the same lookup.
    auto firstOwn = std::make_shared<FirstOwn>();
    std::function<ChatMessageWindow(DbSession&)> query = [messages, chatId, ownUserId, limit, firstOwn](DbSession& s) {
        // Newest first, with one row more than asked for: at a limit of 50, a 51st row proves that
        // older messages exist. That row is the oldest one read, so pop_back drops it, and the
        // reverse loop then puts the rest oldest first.
        auto rows = selectRows(s, messages, {messages.chatId().equals(chatId), messages.sendingOrder(true), limit + 1});
        ChatMessageWindow out;
        out.hasOlder = qint64(rows.size()) > limit;
        if (out.hasOlder) rows.pop_back();
        out.messages.reserve(rows.size());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) out.messages.push_back(messageFromRow(std::move(*it)));
        // A chat that fits the window needs no lookup of the user's first message; ownBefore stays
        // false.
        if (!out.hasOlder) return out;
        if (!firstOwn->looked) {
            firstOwn->looked = true;
            const auto own = selectRows(s, messages,
                                        {messages.chatId().equals(chatId) && messages.authorId().equals(ownUserId),
                                         messages.sendingOrder(), 1});
            if (!own.empty()) firstOwn->atMicros = own.front().sentAt.microsSinceEpoch();
        } else if (!firstOwn->atMicros) {
            // The lookup found no message of the user, so one may have come since. The window runs
            // oldest first, so the first match is the earliest in it.
            const auto own = std::find_if(out.messages.begin(), out.messages.end(),
                                          [&](const ChatMessage& m) { return m.authorId == ownUserId; });
            if (own != out.messages.end()) firstOwn->atMicros = own->sentAt.microsSinceEpoch();
        }
        // The window is not empty here: hasOlder means more than `limit` rows were read, and one
        // was dropped. With the user's first message at 1000, a window starting at 5000 gives
        // true, one starting at 1000 false.
        out.ownBefore = firstOwn->atMicros && *firstOwn->atMicros < out.messages.front().sentAt.microsSinceEpoch();
        return out;
    };
    return db.watch<ChatMessageWindow>({messages.actualName()}, std::move(query), std::move(onWindow),
                                       std::move(onError), std::move(onDone));
}

}  // namespace orvel::data
