/*
 * Holds the database layout as data: one TableShape per table, from which the creation statements,
 * the column upgrades, the records and the table descriptors all draw. Each shape is a
 * function-local static, built on first use and shared afterwards, so an edit to a column reaches
 * all of these together. The order of columns in a shape must match members() in the records and
 * the column numbers used in Schema.h. The companion builders at the end ask for the values an
 * insert has to supply.
 */
#include "data/store/Schema.h"

namespace orvel::data {
namespace {

// Starts a column without default, constraint, enumeration or instant column. The helpers below
// take a descriptor by value, set one of these and return it, so their calls can be nested.
ColumnDesc col(const char* name, const char* field, ValueKind kind, bool nullable = false) {
    return ColumnDesc{QLatin1String(name), QLatin1String(field), kind, nullable, std::nullopt, {}, false, {}, {}};
}
// The literal is SQL source, so a text default carries its own quotes.
ColumnDesc withDefault(ColumnDesc c, const char* literal) {
    c.defaultLiteral = QLatin1String(literal);
    return c;
}
ColumnDesc withConstraint(ColumnDesc c, const char* constraint) {
    c.constraint = QLatin1String(constraint);
    return c;
}
// Names a companion column that holds the same time as a number of milliseconds, which can be
// indexed and compared as an integer.
ColumnDesc withInstant(ColumnDesc c, const char* instantColumn) {
    c.instantColumn = QLatin1String(instantColumn);
    return c;
}
// Enumerations are stored as their integer value, so renumbering the enumerators would change the
// meaning of rows already stored.
template <class E>
ColumnDesc enumCol(const char* name, const char* field) {
    ColumnDesc c = col(name, field, ValueKind::Integer);
    c.enumName = QLatin1String(EnumTraits<E>::name);
    return c;
}

const std::shared_ptr<const TableShape>& chatsShape() {
    static const auto shape = std::make_shared<const TableShape>(TableShape{
        QStringLiteral("chats"),
        {col("id", "id", ValueKind::Text), col("title", "title", ValueKind::Text), enumCol<ChatKind>("kind", "kind"),
         col("peer_id", "peerId", ValueKind::Text, true),
         withDefault(col("last_text", "lastText", ValueKind::Text), "''"),
         col("last_author", "lastAuthor", ValueKind::Text, true), col("last_at", "lastAt", ValueKind::DateTime, true),
         withDefault(col("unread", "unread", ValueKind::Integer), "0"),
         withConstraint(withDefault(col("muted", "muted", ValueKind::Boolean), "0"), "CHECK (\"muted\" IN (0, 1))"),
         col("hint", "hint", ValueKind::Text, true)},
        QStringLiteral("id"),
        true});
    return shape;
}

const std::shared_ptr<const TableShape>& messagesShape() {
    static const auto shape = std::make_shared<const TableShape>(TableShape{
        QStringLiteral("messages"),
        {col("id", "id", ValueKind::Text),
         withConstraint(col("chat_id", "chatId", ValueKind::Text), "REFERENCES chats (id) ON DELETE CASCADE"),
         col("author_id", "authorId", ValueKind::Text), col("body", "body", ValueKind::Text),
         withInstant(col("sent_at", "sentAt", ValueKind::DateTime), "sent_ms"),
         enumCol<MessageStatus>("status", "status"), col("attachment", "attachment", ValueKind::Text, true)},
        QStringLiteral("id"),
        true});
    return shape;
}

// message_id is unique, so a message has at most one outbox entry, which goes when the message is
// deleted. chat_id has no reference of its own: deleting a chat reaches the outbox by way of its
// messages.
const std::shared_ptr<const TableShape>& outboxShape() {
    static const auto shape = [] {
        // SQLite accepts AUTOINCREMENT only as part of a column's own INTEGER PRIMARY KEY
        // constraint, so the key is declared on the column here.
        ColumnDesc id = withConstraint(col("id", "id", ValueKind::Integer), "PRIMARY KEY AUTOINCREMENT");
        id.autoIncrement = true;
        return std::make_shared<const TableShape>(
            TableShape{QStringLiteral("outbox"),
                       {id,
                        withConstraint(col("message_id", "messageId", ValueKind::Text),
                                       "UNIQUE REFERENCES messages (id) ON DELETE CASCADE"),
                        col("chat_id", "chatId", ValueKind::Text), col("payload", "payload", ValueKind::Bytes),
                        withDefault(col("attempts", "attempts", ValueKind::Integer), "0"),
                        col("next_attempt_at", "nextAttemptAt", ValueKind::DateTime),
                        col("created_at", "createdAt", ValueKind::DateTime),
                        col("last_error", "lastError", ValueKind::Text, true)},
                       QStringLiteral("id"),
                       false});
    }();
    return shape;
}

const std::shared_ptr<const TableShape>& contactsShape() {
    static const auto shape = std::make_shared<const TableShape>(TableShape{
        QStringLiteral("contacts"),
        {col("id", "id", ValueKind::Text), col("name", "name", ValueKind::Text),
         col("handle", "handle", ValueKind::Text, true), col("note", "note", ValueKind::Text, true),
         withConstraint(withDefault(col("verified", "verified", ValueKind::Boolean), "0"),
                        "CHECK (\"verified\" IN (0, 1))"),
         withConstraint(withDefault(col("online", "online", ValueKind::Boolean), "0"), "CHECK (\"online\" IN (0, 1))")},
        QStringLiteral("id"),
        true});
    return shape;
}

}  // namespace

const TableShape& ChatRow::shape() { return *chatsShape(); }
const TableShape& MessageRow::shape() { return *messagesShape(); }
const TableShape& OutboxRow::shape() { return *outboxShape(); }
const TableShape& ContactRow::shape() { return *contactsShape(); }
// A companion shares the shape of its row record, so index i names the same column in both.
const TableShape& ChatsCompanion::shape() { return *chatsShape(); }
const TableShape& MessagesCompanion::shape() { return *messagesShape(); }
const TableShape& OutboxCompanion::shape() { return *outboxShape(); }
const TableShape& ContactsCompanion::shape() { return *contactsShape(); }

// The descriptors, aliased ones included, share ownership of the static shape and differ only in
// database and alias.
ChatsTable::ChatsTable(const void* database, QString alias) : TableDesc(database, chatsShape(), std::move(alias)) {}
MessagesTable::MessagesTable(const void* database, QString alias)
    : TableDesc(database, messagesShape(), std::move(alias)) {}
OutboxTable::OutboxTable(const void* database, QString alias) : TableDesc(database, outboxShape(), std::move(alias)) {}
ContactsTable::ContactsTable(const void* database, QString alias)
    : TableDesc(database, contactsShape(), std::move(alias)) {}

namespace schema {

// With chat_id first, the messages of one chat lie together, sorted by sent_ms, so a read from a
// given instant on covers one continuous range.
const IndexDesc& messagesByChat() {
    static const IndexDesc index{QStringLiteral("messages_by_chat"), QStringLiteral("messages"),
                                 QStringLiteral("CREATE INDEX messages_by_chat ON messages (chat_id, sent_ms)")};
    return index;
}

namespace {

// The primary key allows one bound per chat, and the cascade removes it with the chat. Creation
// and upgrade both use this text, so the two routes give the same table.
QString unreadBoundsTable() {
    return QStringLiteral(
               "CREATE TABLE %1 (chat_id TEXT PRIMARY KEY NOT NULL REFERENCES chats (id) ON DELETE CASCADE, "
               "from_ms INTEGER NOT NULL) WITHOUT ROWID")
        .arg(QLatin1String(kUnreadBounds));
}

}  // namespace

// The index has to follow messages, since CREATE INDEX needs its table to exist.
QStringList creationStatements() {
    return {chatsShape()->createStatement(),    messagesShape()->createStatement(), outboxShape()->createStatement(),
            contactsShape()->createStatement(), messagesByChat().createStatement,   unreadBoundsTable()};
}

// Rows stored earlier get NULL, which is possible because the column is nullable: SQLite refuses
// to add a NOT NULL column without a default. The text comes from the current shape, so changing
// attachment there changes this step too.
QString upgradeFromVersion1() { return messagesShape()->addColumnStatement(u"attachment"); }

QString upgradeFromVersion2Column() { return messagesShape()->addInstantColumnStatement(u"sent_at"); }

// The drop comes first because the new index reuses the name and a plain CREATE INDEX fails if it
// is taken.
QStringList upgradeFromVersion2Indexes() {
    return {QStringLiteral("DROP INDEX IF EXISTS messages_by_chat"), messagesByChat().createStatement};
}

// Needs sent_ms to be filled already. A chat with messages at 100 (read), 200 and 300 (both not
// read) gets the bound 200. With no messages, or only read ones, min() gives NULL and coalesce
// puts kNothingUnread in its place, so every chat gets a row.
QStringList upgradeFromVersion3() {
    return {unreadBoundsTable(),
            QStringLiteral("INSERT INTO %1 (chat_id, from_ms) SELECT c.id, coalesce((SELECT min(m.sent_ms) FROM "
                           "messages m WHERE m.chat_id = c.id AND m.status <> %2), %3) FROM chats c")
                .arg(QLatin1String(kUnreadBounds))
                .arg(int(MessageStatus::read))
                .arg(kNothingUnread),
            QStringLiteral("DROP INDEX IF EXISTS messages_unread")};
}

// SQLite's cascades delete child rows without a statement on the child table, so these rules
// repeat the ON DELETE CASCADE clauses of messages.chat_id and outbox.message_id. Change a clause
// and its rule together.
const std::vector<PropagationRule>& propagationRules() {
    static const std::vector<PropagationRule> rules{
        {QStringLiteral("chats"), WriteKind::Delete, {{QStringLiteral("messages"), WriteKind::Delete}}},
        {QStringLiteral("messages"), WriteKind::Delete, {{QStringLiteral("outbox"), WriteKind::Delete}}},
    };
    return rules;
}

}  // namespace schema

// Takes the columns that are NOT NULL and have no default. The others stay absent, so
// presentColumns leaves them out and SQLite stores their default or NULL.
ChatsCompanion chatsCompanionForInsert(QString id, QString title, ChatKind kind) {
    ChatsCompanion c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.kind = kind;
    return c;
}

// Only attachment stays absent; a caller that has one sets it on the result.
MessagesCompanion messagesCompanionForInsert(QString id, QString chatId, QString authorId, QString body,
                                             DbDateTime sentAt, MessageStatus status) {
    MessagesCompanion c;
    c.id = std::move(id);
    c.chatId = std::move(chatId);
    c.authorId = std::move(authorId);
    c.body = std::move(body);
    c.sentAt = sentAt;
    c.status = status;
    return c;
}

// id stays absent so that SQLite assigns it, and attempts so that it starts at 0. The message has
// to be stored first, because message_id refers to it.
OutboxCompanion outboxCompanionForInsert(QString messageId, QString chatId, QByteArray payload,
                                         DbDateTime nextAttemptAt, DbDateTime createdAt) {
    OutboxCompanion c;
    c.messageId = std::move(messageId);
    c.chatId = std::move(chatId);
    c.payload = std::move(payload);
    c.nextAttemptAt = nextAttemptAt;
    c.createdAt = createdAt;
    return c;
}

// A new contact starts neither verified nor online, by the column defaults, and without handle or
// note.
ContactsCompanion contactsCompanionForInsert(QString id, QString name) {
    ContactsCompanion c;
    c.id = std::move(id);
    c.name = std::move(name);
    return c;
}

}  // namespace orvel::data
