#pragma once

#include <limits>

#include <QString>
#include <memory>
#include <vector>

#include "data/db/Conditions.h"
#include "data/db/Descriptors.h"
#include "data/db/WritePropagation.h"
#include "data/store/Companions.h"

namespace orvel::data {

// Table descriptors of the per-user database. Each belongs to one AppDatabase; `aliased`
// gives the same table under another name in statements ("excluded" for upserts).

class ChatsTable : public TableDesc {
public:
    using Row = ChatRow;
    using Companion = ChatsCompanion;
    explicit ChatsTable(const void* database, QString alias = {});
    ChatsTable aliased(QString alias) const { return ChatsTable(database(), std::move(alias)); }

    Column<QString> id() const { return Column<QString>(column(0)); }
    Column<QString> title() const { return Column<QString>(column(1)); }
    Column<ChatKind> kind() const { return Column<ChatKind>(column(2)); }
    Column<std::optional<QString>> peerId() const { return Column<std::optional<QString>>(column(3)); }
    Column<QString> lastText() const { return Column<QString>(column(4)); }
    Column<std::optional<QString>> lastAuthor() const { return Column<std::optional<QString>>(column(5)); }
    Column<DbDateTime> lastAt() const { return Column<DbDateTime>(column(6)); }
    Column<qint64> unread() const { return Column<qint64>(column(7)); }
    Column<bool> muted() const { return Column<bool>(column(8)); }
    Column<std::optional<QString>> hint() const { return Column<std::optional<QString>>(column(9)); }
};

class MessagesTable : public TableDesc {
public:
    using Row = MessageRow;
    using Companion = MessagesCompanion;
    explicit MessagesTable(const void* database, QString alias = {});
    MessagesTable aliased(QString alias) const { return MessagesTable(database(), std::move(alias)); }

    Column<QString> id() const { return Column<QString>(column(0)); }
    Column<QString> chatId() const { return Column<QString>(column(1)); }
    Column<QString> authorId() const { return Column<QString>(column(2)); }
    Column<QString> body() const { return Column<QString>(column(3)); }
    Column<DbDateTime> sentAt() const { return Column<DbDateTime>(column(4)); }
    Column<MessageStatus> status() const { return Column<MessageStatus>(column(5)); }
    Column<std::optional<QString>> attachment() const { return Column<std::optional<QString>>(column(6)); }
    // A chat's order: by send time (as instants), then in the order stored; messages_by_chat
    // holds it.
    std::vector<OrderTerm> sendingOrder(bool newestFirst = false) const {
        return {newestFirst ? sentAt().descending() : sentAt().ascending(), {rowid(), newestFirst, false}};
    }
};

class OutboxTable : public TableDesc {
public:
    using Row = OutboxRow;
    using Companion = OutboxCompanion;
    explicit OutboxTable(const void* database, QString alias = {});
    OutboxTable aliased(QString alias) const { return OutboxTable(database(), std::move(alias)); }

    Column<qint64> id() const { return Column<qint64>(column(0)); }
    Column<QString> messageId() const { return Column<QString>(column(1)); }
    Column<QString> chatId() const { return Column<QString>(column(2)); }
    Column<QByteArray> payload() const { return Column<QByteArray>(column(3)); }
    Column<qint64> attempts() const { return Column<qint64>(column(4)); }
    Column<DbDateTime> nextAttemptAt() const { return Column<DbDateTime>(column(5)); }
    Column<DbDateTime> createdAt() const { return Column<DbDateTime>(column(6)); }
    Column<std::optional<QString>> lastError() const { return Column<std::optional<QString>>(column(7)); }
};

class ContactsTable : public TableDesc {
public:
    using Row = ContactRow;
    using Companion = ContactsCompanion;
    explicit ContactsTable(const void* database, QString alias = {});
    ContactsTable aliased(QString alias) const { return ContactsTable(database(), std::move(alias)); }

    Column<QString> id() const { return Column<QString>(column(0)); }
    Column<QString> name() const { return Column<QString>(column(1)); }
    Column<std::optional<QString>> handle() const { return Column<std::optional<QString>>(column(2)); }
    Column<std::optional<QString>> note() const { return Column<std::optional<QString>>(column(3)); }
    Column<bool> verified() const { return Column<bool>(column(4)); }
    Column<bool> online() const { return Column<bool>(column(5)); }
};

namespace schema {

inline constexpr int kVersion = 4;
// A chat's messages by send time: (chat_id, sent_ms), the rowid last.
const IndexDesc& messagesByChat();
// Per chat, the instant (sent_ms) before which none of its messages is unread: marking the chat read
// looks through its messages from there on (through messages_by_chat). A chat without a row is
// looked through whole. Whatever stores a message of someone else not read lowers its chat's bound
// in the same transaction (lowerUnreadBoundIn; a trigger would make every insert keep a statement
// journal); marking the chat read raises it past every message.
inline constexpr const char* kUnreadBounds = "unread_bounds";
// The bound that says nothing is unread.
inline constexpr qint64 kNothingUnread = std::numeric_limits<qint64>::max();
// Creation statements of every schema entity in creation order: chats, messages, outbox,
// contacts, messages_by_chat, unread_bounds.
QStringList creationStatements();
// The upgrade step from version 1: messages gains `attachment`.
QString upgradeFromVersion1();
// The upgrade from version 2: messages gains `sent_ms`, filled from `sent_at` between the two
// lists (upgradeFromVersion2Indexes drops and makes the indexes over it).
QString upgradeFromVersion2Column();
QStringList upgradeFromVersion2Indexes();
// The upgrade from version 3: the unread index of every message gives way to a bound per chat,
// each chat's bound its oldest message not read.
QStringList upgradeFromVersion3();
// A delete on chats counts for messages; a delete on messages counts for outbox.
const std::vector<PropagationRule>& propagationRules();

}  // namespace schema

}  // namespace orvel::data
