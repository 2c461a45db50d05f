#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "data/db/Conditions.h"
#include "data/db/Descriptors.h"
#include "data/db/WritePropagation.h"
#include "data/store/Companions.h"

namespace orvel {

// Table descriptors of the per-user database. Each belongs to one AppDatabase; `aliased`
// gives the same table under another name in statements ("excluded" for upserts).

class ChatsTable : public db::TableDesc {
public:
    using Row = ChatRow;
    using Companion = ChatsCompanion;
    explicit ChatsTable(const void* database, QString alias = {});
    ChatsTable aliased(QString alias) const { return ChatsTable(database(), std::move(alias)); }

    db::Column<QString> id() const { return db::Column<QString>(column(0)); }
    db::Column<QString> title() const { return db::Column<QString>(column(1)); }
    db::Column<ChatKind> kind() const { return db::Column<ChatKind>(column(2)); }
    db::Column<std::optional<QString>> peerId() const { return db::Column<std::optional<QString>>(column(3)); }
    db::Column<QString> lastText() const { return db::Column<QString>(column(4)); }
    db::Column<std::optional<QString>> lastAuthor() const { return db::Column<std::optional<QString>>(column(5)); }
    db::Column<DbDateTime> lastAt() const { return db::Column<DbDateTime>(column(6)); }
    db::Column<qint64> unread() const { return db::Column<qint64>(column(7)); }
    db::Column<bool> muted() const { return db::Column<bool>(column(8)); }
    db::Column<std::optional<QString>> hint() const { return db::Column<std::optional<QString>>(column(9)); }
};

class MessagesTable : public db::TableDesc {
public:
    using Row = MessageRow;
    using Companion = MessagesCompanion;
    explicit MessagesTable(const void* database, QString alias = {});
    MessagesTable aliased(QString alias) const { return MessagesTable(database(), std::move(alias)); }

    db::Column<QString> id() const { return db::Column<QString>(column(0)); }
    db::Column<QString> chatId() const { return db::Column<QString>(column(1)); }
    db::Column<QString> authorId() const { return db::Column<QString>(column(2)); }
    db::Column<QString> body() const { return db::Column<QString>(column(3)); }
    db::Column<DbDateTime> sentAt() const { return db::Column<DbDateTime>(column(4)); }
    db::Column<MessageStatus> status() const { return db::Column<MessageStatus>(column(5)); }
    db::Column<std::optional<QString>> attachment() const { return db::Column<std::optional<QString>>(column(6)); }
};

class OutboxTable : public db::TableDesc {
public:
    using Row = OutboxRow;
    using Companion = OutboxCompanion;
    explicit OutboxTable(const void* database, QString alias = {});
    OutboxTable aliased(QString alias) const { return OutboxTable(database(), std::move(alias)); }

    db::Column<qint64> id() const { return db::Column<qint64>(column(0)); }
    db::Column<QString> messageId() const { return db::Column<QString>(column(1)); }
    db::Column<QString> chatId() const { return db::Column<QString>(column(2)); }
    db::Column<QByteArray> payload() const { return db::Column<QByteArray>(column(3)); }
    db::Column<qint64> attempts() const { return db::Column<qint64>(column(4)); }
    db::Column<DbDateTime> nextAttemptAt() const { return db::Column<DbDateTime>(column(5)); }
    db::Column<DbDateTime> createdAt() const { return db::Column<DbDateTime>(column(6)); }
    db::Column<std::optional<QString>> lastError() const { return db::Column<std::optional<QString>>(column(7)); }
};

class ContactsTable : public db::TableDesc {
public:
    using Row = ContactRow;
    using Companion = ContactsCompanion;
    explicit ContactsTable(const void* database, QString alias = {});
    ContactsTable aliased(QString alias) const { return ContactsTable(database(), std::move(alias)); }

    db::Column<QString> id() const { return db::Column<QString>(column(0)); }
    db::Column<QString> name() const { return db::Column<QString>(column(1)); }
    db::Column<std::optional<QString>> handle() const { return db::Column<std::optional<QString>>(column(2)); }
    db::Column<std::optional<QString>> note() const { return db::Column<std::optional<QString>>(column(3)); }
    db::Column<bool> verified() const { return db::Column<bool>(column(4)); }
    db::Column<bool> online() const { return db::Column<bool>(column(5)); }
};

namespace schema {

inline constexpr int kVersion = 2;
const db::IndexDesc& messagesByChat();
// Creation statements of every schema entity in creation order: chats, messages, outbox,
// contacts, messages_by_chat.
QStringList creationStatements();
// The one upgrade step from version 1: messages gains `attachment`.
QString upgradeFromVersion1();
// A delete on chats counts for messages; a delete on messages counts for outbox.
const std::vector<db::PropagationRule>& propagationRules();

}  // namespace schema

}  // namespace orvel
