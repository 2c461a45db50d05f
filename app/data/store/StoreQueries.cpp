#include "data/store/StoreQueries.h"

namespace orvel::data {

Condition unreadIncomingOf(const AppDatabase& db, const QString& chatId, const QString& ownUserId) {
    const auto& m = db.messages;
    return m.chatId().equals(chatId) && m.authorId().notEquals(ownUserId) && m.status().notEquals(MessageStatus::read);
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
        auto rows = selectRows(s, messages, {messages.chatId().equals(chatId), {messages.sentAt().ascending()}, {}});
        std::vector<ChatMessage> out;
        out.reserve(rows.size());
        for (auto& r : rows) out.push_back(messageFromRow(std::move(r)));
        return out;
    };
    return db.watch<std::vector<ChatMessage>>({messages.actualName()}, std::move(query), std::move(onMessages),
                                              std::move(onError), std::move(onDone));
}

}  // namespace orvel::data
