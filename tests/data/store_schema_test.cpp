// The schema built from the descriptors: exact creation statements, the upgrade step, required
// columns, descriptors under an alias, and the write propagation rules.

#include <gtest/gtest.h>

#include "data/store/AppDatabase.h"
#include "data/store/Schema.h"
#include "support/StoreTesting.h"

namespace orvel::data {

// The texts are compared whole, so a change to a descriptor shows up here as a change of the
// stored format. Each table comes after the tables it refers to: chats, then messages, then
// outbox.
TEST(StoreSchema, CreationStatementsAreExactAndInOrder) {
    // The four tables are created with IF NOT EXISTS, but the index and unread_bounds are not, so
    // these two fail if their name is taken. Booleans carry a CHECK that admits 0 and 1 only. The
    // outbox key is declared on its column, as AUTOINCREMENT requires, so that table has no key
    // clause at the end.
    const QStringList expected = {
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "chats" ("id" TEXT NOT NULL, "title" TEXT NOT NULL, )"
                       R"("kind" INTEGER NOT NULL, "peer_id" TEXT NULL, "last_text" TEXT NOT NULL DEFAULT '', )"
                       R"("last_author" TEXT NULL, "last_at" TEXT NULL, "unread" INTEGER NOT NULL DEFAULT 0, )"
                       R"("muted" INTEGER NOT NULL DEFAULT 0 CHECK ("muted" IN (0, 1)), "hint" TEXT NULL, )"
                       R"(PRIMARY KEY ("id"));)"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "messages" ("id" TEXT NOT NULL, )"
                       R"("chat_id" TEXT NOT NULL REFERENCES chats (id) ON DELETE CASCADE, "author_id" TEXT NOT NULL, )"
                       R"("body" TEXT NOT NULL, "sent_at" TEXT NOT NULL, "status" INTEGER NOT NULL, )"
                       R"("attachment" TEXT NULL, "sent_ms" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY ("id"));)"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "outbox" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
                       R"("message_id" TEXT NOT NULL UNIQUE REFERENCES messages (id) ON DELETE CASCADE, )"
                       R"("chat_id" TEXT NOT NULL, "payload" BLOB NOT NULL, "attempts" INTEGER NOT NULL DEFAULT 0, )"
                       R"("next_attempt_at" TEXT NOT NULL, "created_at" TEXT NOT NULL, "last_error" TEXT NULL);)"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS "contacts" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, )"
                       R"("handle" TEXT NULL, "note" TEXT NULL, )"
                       R"("verified" INTEGER NOT NULL DEFAULT 0 CHECK ("verified" IN (0, 1)), )"
                       R"("online" INTEGER NOT NULL DEFAULT 0 CHECK ("online" IN (0, 1)), PRIMARY KEY ("id"));)"),
        QStringLiteral("CREATE INDEX messages_by_chat ON messages (chat_id, sent_ms)"),
        QStringLiteral("CREATE TABLE unread_bounds (chat_id TEXT PRIMARY KEY NOT NULL REFERENCES chats (id) ON "
                       "DELETE CASCADE, from_ms INTEGER NOT NULL) WITHOUT ROWID"),
    };
    EXPECT_EQ(schema::creationStatements(), expected);
    EXPECT_EQ(schema::upgradeFromVersion1(),
              QStringLiteral(R"(ALTER TABLE "messages" ADD COLUMN "attachment" TEXT NULL;)"));
    // SQLite adds a NOT NULL column to an existing table only with a non-null default, hence the
    // 0. Old rows hold that 0 until the upgrade computes their instants from sent_at.
    EXPECT_EQ(schema::upgradeFromVersion2Column(),
              QStringLiteral(R"(ALTER TABLE "messages" ADD COLUMN "sent_ms" INTEGER NOT NULL DEFAULT 0;)"));
    // The older index has the same name but is built on the text column. It must be dropped first,
    // as the plain CREATE INDEX would fail on the existing name.
    EXPECT_EQ(schema::upgradeFromVersion2Indexes(),
              (QStringList{QStringLiteral("DROP INDEX IF EXISTS messages_by_chat"), expected[4]}));
    // Each chat gets the send time of its oldest message whose status is not 3. A chat without one
    // gets the largest 64-bit integer through coalesce, so no send time lies beyond its bound. The
    // table has to exist before it is filled.
    EXPECT_EQ(schema::upgradeFromVersion3(),
              (QStringList{expected[5],
                           QStringLiteral("INSERT INTO unread_bounds (chat_id, from_ms) SELECT c.id, coalesce((SELECT "
                                          "min(m.sent_ms) FROM messages m WHERE m.chat_id = c.id AND m.status <> 3), "
                                          "9223372036854775807) FROM chats c"),
                           QStringLiteral("DROP INDEX IF EXISTS messages_unread")}));
    EXPECT_EQ(schema::kVersion, 4);
}

TEST(StoreSchema, SendTimesCompareAndOrderThroughTheirInstantColumn) {
    test::TempStore store;
    const MessagesTable& m = store.db->messages;
    const DbDateTime t = DbDateTime::fromMicros(1'700'000'000'123'456, false);
    // Comparing the stored texts would go wrong across time offsets, so the condition is put on
    // the integer column beside them.
    const Condition later = m.sentAt().greaterThan(t);
    EXPECT_EQ(later.sql, QStringLiteral(R"("messages"."sent_ms" > ?)"));
    ASSERT_EQ(later.args.size(), 1u);
    // The argument is the instant in whole milliseconds: the last 456 microseconds are cut. Two
    // times within one millisecond therefore compare as equal.
    EXPECT_EQ(later.args[0], SqlValue(qint64(1'700'000'000'123)));
    // The rowid follows as a second key, so messages of the same millisecond still have a fixed
    // order.
    const auto order = m.sendingOrder(true);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].expression, QStringLiteral(R"("messages"."sent_ms")"));
    EXPECT_EQ(order[1].expression, QStringLiteral(R"("messages".rowid)"));
    // Both keys must turn round together; with only the first one descending, ties would keep
    // their forward order.
    EXPECT_TRUE(order[0].descending && order[1].descending);
    // Date-times without an instant column still compare through julianday().
    EXPECT_EQ(store.db->outbox.nextAttemptAt().lessThan(t).sql,
              QStringLiteral(R"(julianday("outbox"."next_attempt_at") < julianday(?))"));
    // The status is written into the SQL as the number 3, with no placeholder to bind.
    EXPECT_EQ(m.status().notEqualsLiteral(MessageStatus::read).sql, QStringLiteral(R"("messages"."status" <> 3)"));
}

TEST(StoreSchema, RequiredColumnsAreThoseWithoutNullDefaultOrAutoincrement) {
    // Collects field names, not column names, which is why chatId and not chat_id is expected
    // below.
    const auto required = [](const TableShape& shape) {
        QStringList out;
        for (const auto& c : shape.columns)
            if (c.requiredOnInsert()) out << c.field;
        return out;
    };
    // lastText, unread and muted are not null either but have defaults, so an insert may leave
    // them out.
    EXPECT_EQ(required(ChatRow::shape()), (QStringList{"id", "title", "kind"}));
    EXPECT_EQ(required(MessageRow::shape()), (QStringList{"id", "chatId", "authorId", "body", "sentAt", "status"}));
    // The id is assigned by AUTOINCREMENT and attempts starts at 0, so neither is demanded.
    EXPECT_EQ(required(OutboxRow::shape()),
              (QStringList{"messageId", "chatId", "payload", "nextAttemptAt", "createdAt"}));
    EXPECT_EQ(required(ContactRow::shape()), (QStringList{"id", "name"}));
}

TEST(StoreSchema, DescriptorsCompareByTableNameInStatementsAndDatabase) {
    test::TempStore a, b;
    // In an SQLite upsert, "excluded" names the row that was to be inserted. The alias changes how
    // columns are qualified, while the actual table name and the primary key stay those of chats.
    const ChatsTable excluded = a.db->chats.aliased(QStringLiteral("excluded"));
    EXPECT_EQ(excluded.actualName(), QStringLiteral("chats"));
    EXPECT_EQ(excluded.nameInStatements(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.column(1).qualified, QStringLiteral(R"("excluded"."title")"));
    EXPECT_EQ(excluded.primaryKey(), QStringList{QStringLiteral("id")});
    // The name used in statements is part of equality, so an alias is not equal to its plain
    // table. Two equal aliases must also hash alike, or a hash set would hold both.
    EXPECT_FALSE(excluded == a.db->chats);
    EXPECT_TRUE(excluded == a.db->chats.aliased(QStringLiteral("excluded")));
    EXPECT_EQ(qHash(excluded), qHash(a.db->chats.aliased(QStringLiteral("excluded"))));
    // The same table in two databases counts as two, while a descriptor built anew for the same
    // database is equal to the member.
    EXPECT_FALSE(a.db->chats == b.db->chats);
    EXPECT_TRUE(a.db->chats == ChatsTable(a.db.get()));
}

TEST(StoreSchema, WritePropagationChainsDeletesOnly) {
    const auto& rules = schema::propagationRules();
    const QString chats = QStringLiteral("chats"), messages = QStringLiteral("messages"),
                  outbox = QStringLiteral("outbox");
    struct Case {
        TableWrite write;
        QSet<QString> tables;
    };
    // A delete spreads along the foreign keys that cascade: from chats to messages and on to
    // outbox. Inserts and updates touch only their own table. A write of unknown kind is treated
    // as if it could be a delete, so its watchers may be told too much but not too little.
    const Case cases[] = {
        {{chats, WriteKind::Delete}, {chats, messages, outbox}},
        {{messages, WriteKind::Delete}, {messages, outbox}},
        {{outbox, WriteKind::Delete}, {outbox}},
        {{chats, WriteKind::Insert}, {chats}},
        {{chats, WriteKind::Update}, {chats}},
        {{chats, std::nullopt}, {chats, messages, outbox}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write.table.toStdString());
        EXPECT_EQ(touchedTables({c.write}, rules), c.tables);
    }
    // The outbox is two steps from chats, and the derived write keeps the kind Delete. That kind
    // is what lets the chain go on beyond messages.
    EXPECT_TRUE(widenWrites({{chats, WriteKind::Delete}}, rules).contains(TableWrite{outbox, WriteKind::Delete}));
}

}  // namespace orvel::data
