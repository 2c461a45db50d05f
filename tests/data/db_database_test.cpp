// The typed SQL layer over a real encrypted file: stored forms, constraints, partial-row checks,
// transactions, upserts, watched queries with write propagation, statements bound by position,
// whole message rows in a run, and closing.

#include <gtest/gtest.h>

#include <QSet>
#include <functional>
#include <map>

#include "data/db/DbErrors.h"
#include "data/store/AppDatabase.h"
#include "data/store/MessageInserts.h"
#include "data/store/StoreQueries.h"
#include "support/StoreTesting.h"

namespace orvel::data {
using orvel::test::awaitTask;

namespace {

// One fixed UTC instant, 2023-11-14T22:13:20Z. The true flag marks it as UTC, and the flag takes
// part in equality, so rows read back must keep both the instant and the flag.
const DbDateTime kT0 = DbDateTime::fromMillis(1'700'000'000'000, true);

// Adds a chat, its message and the outbox row of that message, in that order: a message needs its
// chat and an outbox row needs its message, so another order would fail on the constraints. The
// title follows from the id, "c1" giving "Chat c1", and the outbox table gives its own row id.
void seedChatWithMessage(DbSession& s, const AppDatabase& db, const QString& chat, const QString& message) {
    insertRow(s, db.chats, chatsCompanionForInsert(chat, QStringLiteral("Chat ") + chat, ChatKind::personal));
    insertRow(s, db.messages,
              messagesCompanionForInsert(message, chat, QStringLiteral("u1"), QStringLiteral("hi"), kT0,
                                         MessageStatus::pending));
    insertRow(s, db.outbox, outboxCompanionForInsert(message, chat, QByteArray("\x01\x02", 2), kT0, kT0));
}

// The lambda holds the table by reference, which works because awaitTask has the result before
// this function returns.
qint64 countOf(AppDatabase& db, const TableDesc& table) {
    return awaitTask(db.run([&table](DbSession& s) { return s.count(table); }));
}

// Counts how often a watched query over each table delivered.
struct TableWatchers {
    // Deliveries by table name. A table that has not delivered since the last clear has no entry.
    std::map<QString, int> fired;
    std::vector<WatchHandle> handles;

    // The four tables have different types, so the casts bring them to one pointer type for the
    // list. Each query keeps its own copy of the description, because it runs again long after the
    // loop variable is gone.
    explicit TableWatchers(AppDatabase& db) {
        for (const TableDesc* t :
             {static_cast<const TableDesc*>(&db.chats), static_cast<const TableDesc*>(&db.messages),
              static_cast<const TableDesc*>(&db.outbox), static_cast<const TableDesc*>(&db.contacts)}) {
            const TableDesc table = *t;
            const QString name = table.actualName();
            std::function<qint64(DbSession&)> query = [table](DbSession& s) { return s.count(table); };
            // The callback writes through this, so the object must stay at its address while its
            // watches can still deliver.
            handles.push_back(db.watch<qint64>({name}, query, [this, name](const qint64&) { ++fired[name]; }));
        }
    }
    // Drops the number of deliveries and keeps the names: two for chats and one for messages give
    // {chats, messages}. Tests compare sets, so they don't depend on how often one table
    // delivered.
    QSet<QString> firedTables() const {
        QSet<QString> out;
        for (const auto& [name, n] : fired)
            if (n > 0) out.insert(name);
        return out;
    }
};

}  // namespace

TEST(DbDatabase, InsertFormsReadBackWithDefaultsAndOutboxIdsAreNeverReused) {
    test::TempStore store;
    auto& db = *store.db;
    // Only id, title and kind are given. The other columns come from the defaults of the table,
    // and the row is read back in the same run.
    const auto chat = awaitTask(db.run([&db](DbSession& s) {
        insertRow(s, db.chats, chatsCompanionForInsert(QStringLiteral("c1"), QStringLiteral("Мама"), ChatKind::group));
        return selectRows(s, db.chats).at(0);
    }));
    // The fifth field defaults to an empty text, not to a null, unlike the optional fields around
    // it.
    EXPECT_EQ(chat, (ChatRow{QStringLiteral("c1"), QStringLiteral("Мама"), ChatKind::group, std::nullopt, QString(),
                             std::nullopt, std::nullopt, 0, false, std::nullopt}));

    // The first outbox row gets id 1 and is removed, which leaves the table empty. A plain
    // highest-plus-one id would start at 1 again; the next row must get 2, so that an id seen once
    // never names another row. The removal is also what lets m1 have an outbox row again, as a
    // message can have only one.
    const auto ids = awaitTask(db.run([&db](DbSession& s) {
        seedChatWithMessage(s, db, QStringLiteral("c2"), QStringLiteral("m1"));
        const OutboxRow first = selectRows(s, db.outbox).at(0);
        s.remove(db.outbox, db.outbox.id().equals(first.id));
        insertRow(s, db.outbox, outboxCompanionForInsert(QStringLiteral("m1"), QStringLiteral("c2"), "x", kT0, kT0));
        return std::make_pair(first, selectRows(s, db.outbox).at(0));
    }));
    EXPECT_EQ(ids.first.id, 1);
    EXPECT_EQ(ids.first.attempts, 0);
    EXPECT_EQ(ids.first.lastError, std::nullopt);
    EXPECT_EQ(ids.first.payload, QByteArray("\x01\x02", 2));
    EXPECT_EQ(ids.second.id, 2);
}

// Runs exists and count with the same filter and expects them to agree: exists is true exactly
// where count is above zero.
TEST(DbDatabase, ExistsAnswersWhetherAnyRowMatchesAsCountDoes) {
    test::TempStore store;
    AppDatabase& db = *store.db;
    // Both questions are asked in one run, so they look at the same state of the table. No
    // condition means the whole table.
    auto both = [&db](std::optional<Condition> where) {
        return awaitTask(db.run([&db, where](DbSession& s) {
            return std::make_pair(s.exists(db.chats, where), s.count(db.chats, where));
        }));
    };
    // An empty table is the edge case without a filter: no row exists and the count is 0, with no
    // error.
    EXPECT_EQ(both(std::nullopt), std::make_pair(false, qint64(0)));
    awaitTask(db.run([&db](DbSession& s) {
        seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1"));
        seedChatWithMessage(s, db, QStringLiteral("c2"), QStringLiteral("m2"));
    }));
    const struct {
        std::optional<Condition> where;
        bool exists;
        qint64 count;
    } cases[] = {
        {std::nullopt, true, 2},
        {db.chats.id().equals(QStringLiteral("c2")), true, 1},
        {db.chats.id().equals(QStringLiteral("none")), false, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(both(c.where), std::make_pair(c.exists, c.count));
}

// Runs each forbidden write against a seeded store, then compares all four tables with a copy
// taken before. SqlError is expected, not DataError, so it is the database itself that has to
// refuse these writes.
TEST(DbDatabase, ConstraintViolationsFailAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(DbSession&, const AppDatabase&)> write;
    };
    // Each write breaks one rule only, so a failing case points at one constraint.
    const std::vector<Case> cases = {
        {"second outbox row for one message",
         [](DbSession& s, const AppDatabase& db) {
             // The seed already gave m1 its outbox row, so this one is the second.
             insertRow(s, db.outbox,
                       outboxCompanionForInsert(QStringLiteral("m1"), QStringLiteral("c1"), "p", kT0, kT0));
         }},
        {"outbox row for a missing message",
         [](DbSession& s, const AppDatabase& db) {
             insertRow(s, db.outbox,
                       outboxCompanionForInsert(QStringLiteral("nope"), QStringLiteral("c1"), "p", kT0, kT0));
         }},
        {"message of a missing chat",
         [](DbSession& s, const AppDatabase& db) {
             insertRow(s, db.messages,
                       messagesCompanionForInsert(QStringLiteral("m2"), QStringLiteral("nope"), QStringLiteral("u"),
                                                  QStringLiteral("b"), kT0, MessageStatus::sent));
         }},
        {"muted 2",
         [](DbSession& s, const AppDatabase&) {
             // An UPDATE that meets no row would succeed without testing the value, so this case
             // relies on the seeded chat being there.
             s.execute(QStringLiteral("UPDATE chats SET muted = 2"), {},
                       {{QStringLiteral("chats"), WriteKind::Update}});
         }},
        {"verified 2",
         [](DbSession& s, const AppDatabase&) {
             // verified and online are tested in separate inserts, since with both wrong in one
             // row a missing check on either would stay hidden behind the other.
             s.execute(QStringLiteral("INSERT INTO contacts (id, name, verified) VALUES ('k', 'K', 2)"), {}, {});
         }},
        {"online 2",
         [](DbSession& s, const AppDatabase&) {
             s.execute(QStringLiteral("INSERT INTO contacts (id, name, online) VALUES ('k', 'K', 2)"), {}, {});
         }},
        {"NULL title through raw SQL",
         [](DbSession& s, const AppDatabase&) {
             // Raw SQL goes round the check of column values that insert and update make, which
             // would raise DataError. What is left to refuse the null is the column's own rule.
             s.execute(QStringLiteral("INSERT INTO chats (id, title, kind) VALUES ('c9', NULL, 0)"), {}, {});
         }},
    };
    // One store serves all cases. That works because each case must leave it as it was, which the
    // loop checks after every write.
    test::TempStore store;
    auto& db = *store.db;
    awaitTask(db.run([&db](DbSession& s) { seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1")); }));
    // Reads the full rows, not counts, so a changed value in an existing row would show as well.
    // One run reads all four tables.
    const auto snapshot = [&db] {
        return awaitTask(db.run([&db](DbSession& s) {
            return std::make_tuple(selectRows(s, db.chats), selectRows(s, db.messages), selectRows(s, db.outbox),
                                   selectRows(s, db.contacts));
        }));
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(awaitTask(db.run([&](DbSession& s) { c.write(s, db); })), SqlError);
        EXPECT_TRUE(snapshot() == before);
    }
}

// A row that lacks a needed value, or has a null where none may be, is refused with DataError.
// That type tells this check apart from the SqlError of a statement the database turned down.
TEST(DbDatabase, PartialRowChecksRunBeforeAnyStatement) {
    test::TempStore store;
    auto& db = *store.db;
    awaitTask(db.run([&db](DbSession& s) { seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1")); }));

    // Every column that the insert form asks for is set except body, so exactly one problem is to
    // be reported.
    MessagesCompanion noBody;
    noBody.id = QStringLiteral("m2");
    noBody.chatId = QStringLiteral("c1");
    noBody.authorId = QStringLiteral("u2");
    noBody.sentAt = kT0;
    noBody.status = MessageStatus::sent;
    // EXPECT_THROW could only check the type. The error is caught by hand because its list of
    // problems has to be read: one entry, starting with the name of the column.
    try {
        awaitTask(db.run([&](DbSession& s) { insertRow(s, db.messages, noBody); }));
        FAIL() << "insert without body ran";
    } catch (const DataError& e) {
        ASSERT_EQ(e.problems().size(), 1);
        EXPECT_TRUE(e.problems()[0].startsWith(QStringLiteral("body: "))) << e.problems()[0].toStdString();
    }
    // Still only the seeded m1.
    EXPECT_EQ(countOf(db, db.messages), 1);

    // The same companion as an update changes only its present columns.
    MessagesCompanion statusOnly;
    // A lone status would be far too little for an insert, but in an update the absent columns
    // mean "leave as stored", so nothing is reported as missing.
    statusOnly.status = MessageStatus::delivered;
    const auto updated = awaitTask(db.run([&](DbSession& s) {
        // The result is the number of rows met by the condition, here 1. The row is read in the
        // same run to show that body and sentAt kept their seeded values.
        const qint64 n = updateRows(s, db.messages, statusOnly, db.messages.id().equals(QStringLiteral("m1")));
        return std::make_pair(n, selectRows(s, db.messages).at(0));
    }));
    EXPECT_EQ(updated.first, 1);
    EXPECT_EQ(updated.second.status, MessageStatus::delivered);
    EXPECT_EQ(updated.second.body, QStringLiteral("hi"));
    EXPECT_EQ(updated.second.sentAt, kT0);

    ChatsCompanion nullTitle;
    nullTitle.title = QString();  // a text, not a null: allowed
    ChatsCompanion nullHint;
    nullHint.hint = std::nullopt;
    const auto hint = awaitTask(db.run([&](DbSession& s) {
        updateRows(s, db.chats, nullHint, db.chats.id().equals(QStringLiteral("c1")));
        return selectRows(s, db.chats).at(0).hint;
    }));
    EXPECT_EQ(hint, std::nullopt);

    // A present null in a column that is not nullable fails on insert and on update.
    ColumnValues withNullTitle{{QStringLiteral("id"), QStringLiteral("c2")},
                               {QStringLiteral("title"), SqlValue{}},
                               {QStringLiteral("kind"), qint64(0)}};
    // SqlValue{} is a null that is present in the list, which differs from leaving the column out.
    // The session checks this itself, so callers that pass plain column values get the same
    // DataError as those using companions.
    EXPECT_THROW(awaitTask(db.run([&](DbSession& s) { s.insert(db.chats, withNullTitle); })), DataError);
    EXPECT_THROW(
        awaitTask(db.run([&](DbSession& s) {
            s.update(db.chats, {{QStringLiteral("title"), SqlValue{}}}, db.chats.id().equals(QStringLiteral("c1")));
        })),
        DataError);
    // The refused update left the seeded title in place.
    EXPECT_EQ(awaitTask(db.run([&](DbSession& s) { return selectRows(s, db.chats).at(0).title; })),
              QStringLiteral("Chat c1"));
}

// Each case runs one write in a transaction and compares the set of tables whose watched queries
// delivered. The set covers tables the statement never names: deleting the chat takes its message
// and outbox row along, so all three wake. Contacts are watched too, to show that unrelated tables
// stay quiet.
TEST(DbDatabase, CommittedWritesWakeTheWatchersOfEveryTouchedTable) {
    struct Case {
        const char* name;
        std::function<void(DbSession&, const AppDatabase&)> write;
        QSet<QString> fired;
    };
    const QString chats = QStringLiteral("chats"), messages = QStringLiteral("messages"),
                  outbox = QStringLiteral("outbox"), contacts = QStringLiteral("contacts");
    // Takes the database as an argument because the cases are built before any store exists; each
    // case later gets a store of its own.
    const auto c1 = [](const AppDatabase& db) { return db.chats.id().equals(QStringLiteral("c1")); };
    const std::vector<Case> cases = {
        {"insert chat",
         [](DbSession& s, const AppDatabase& db) {
             insertRow(s, db.chats, chatsCompanionForInsert(QStringLiteral("c2"), QStringLiteral("B"), ChatKind::work));
         },
         {chats}},
        {"update chat",
         [&](DbSession& s, const AppDatabase& db) {
             ChatsCompanion c;
             c.unread = qint64(3);
             updateRows(s, db.chats, c, c1(db));
         },
         {chats}},
        {"update matching no row",
         [](DbSession& s, const AppDatabase& db) {
             // The condition meets no row, so nothing was written and nobody is woken. Running an
             // UPDATE is not enough to count as a write.
             ChatsCompanion c;
             c.unread = qint64(3);
             updateRows(s, db.chats, c, db.chats.id().equals(QStringLiteral("none")));
         },
         {}},
        {"delete chat",
         [&](DbSession& s, const AppDatabase& db) { s.remove(db.chats, c1(db)); },
         {chats, messages, outbox}},
        {"delete matching no row",
         [](DbSession& s, const AppDatabase& db) { s.remove(db.chats, db.chats.id().equals(QStringLiteral("none"))); },
         {}},
        {"delete message",
         [](DbSession& s, const AppDatabase& db) {
             // The statement names only messages. The outbox row of m1 goes with its message, and
             // its watchers have to hear of that too.
             s.remove(db.messages, db.messages.id().equals(QStringLiteral("m1")));
         },
         {messages, outbox}},
        {"update outbox",
         [](DbSession& s, const AppDatabase& db) {
             // attempts is set to the 0 that the seeded row already has, and the outbox is still
             // expected to wake.
             OutboxCompanion c;
             c.attempts = qint64(0);
             c.nextAttemptAt = kT0;
             updateRows(s, db.outbox, c, db.outbox.messageId().equals(QStringLiteral("m1")));
         },
         {outbox}},
        {"insert contact",
         [](DbSession& s, const AppDatabase& db) {
             insertRow(s, db.contacts, contactsCompanionForInsert(QStringLiteral("k1"), QStringLiteral("Kim")));
         },
         {contacts}},
        {"upsert existing chat",
         [](DbSession& s, const AppDatabase& db) {
             // Only chats may wake. An upsert done as delete and insert would take the message and
             // outbox row of c1 with it and wake those tables as well.
             upsertRow(s, db.chats,
                       chatsCompanionForInsert(QStringLiteral("c1"), QStringLiteral("New"), ChatKind::personal));
         },
         {chats}},
        {"transaction undone",
         [](DbSession& s, const AppDatabase& db) {
             // The insert takes place and is then undone by the exception, which goes on through
             // the savepoint and ends the outer transaction too. Writes noted inside must vanish
             // with the rows.
             s.savepoint([&] {
                 insertRow(s, db.chats,
                           chatsCompanionForInsert(QStringLiteral("c3"), QStringLiteral("C"), ChatKind::work));
                 throw std::runtime_error("undo");
             });
         },
         {}},
    };
    // A fresh store for each case keeps the rows removed or added by one case from changing what
    // the next one touches.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempStore store;
        auto& db = *store.db;
        awaitTask(
            db.run([&db](DbSession& s) { seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1")); }));
        // The watches start after the seed, and each delivers once on its own at the start.
        // Settling lets those first deliveries arrive and clearing forgets them; without both
        // steps every table would seem to have fired.
        TableWatchers watchers(db);
        store.settle();
        watchers.fired.clear();
        // The undone case lets its exception out of the transaction. It is dropped here so that
        // the check below still runs and can show that nothing fired.
        try {
            awaitTask(db.transaction([&](DbSession& s) { c.write(s, db); }));
        } catch (const std::runtime_error&) {}
        // Deliveries come later than the commit. Without this wait the cases that expect no
        // delivery would pass even if one was on its way.
        store.settle();
        EXPECT_EQ(watchers.firedTables(), c.fired);
    }
}

// Contrasts the two ways a chat row can be hit: an upsert changes it in place and keeps its
// messages, while a delete takes messages and outbox rows with it.
TEST(DbDatabase, DeletingAChatCascadesAndUpsertDoesNot) {
    test::TempStore store;
    auto& db = *store.db;
    awaitTask(db.run([&db](DbSession& s) {
        seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1"));
        seedChatWithMessage(s, db, QStringLiteral("c2"), QStringLiteral("m2"));
    }));
    const auto afterUpsert = awaitTask(db.run([&db](DbSession& s) {
        // With a separate companion for the conflict, the insert values count only if the row is
        // new. For c1 the title "Renamed" and the kind are ignored and unread alone becomes 7.
        ChatsCompanion onConflict;
        onConflict.unread = qint64(7);
        const bool insertedExisting = upsertRow(
            s, db.chats, chatsCompanionForInsert(QStringLiteral("c1"), QStringLiteral("Renamed"), ChatKind::group),
            onConflict);
        const bool insertedNew = upsertRow(
            s, db.chats, chatsCompanionForInsert(QStringLiteral("c3"), QStringLiteral("Third"), ChatKind::group));
        // The message count stays 2, which shows that the conflict on c1 did not delete the row.
        // Chats go from 2 to 3 through c3. The two flags tell inserted from updated.
        return std::make_tuple(insertedExisting, insertedNew,
                               selectRows(s, db.chats, {db.chats.id().equals(QStringLiteral("c1")), {}, {}}).at(0),
                               s.count(db.messages), s.count(db.chats));
    }));
    EXPECT_FALSE(std::get<0>(afterUpsert));
    EXPECT_TRUE(std::get<1>(afterUpsert));
    EXPECT_EQ(std::get<2>(afterUpsert).title, QStringLiteral("Chat c1"));  // only the conflict columns change
    EXPECT_EQ(std::get<2>(afterUpsert).unread, 7);
    EXPECT_EQ(std::get<3>(afterUpsert), 2);
    EXPECT_EQ(std::get<4>(afterUpsert), 3);

    // One delete on chats alone; the messages and outbox rows of c1 are not removed by hand.
    awaitTask(db.run([&db](DbSession& s) { s.remove(db.chats, db.chats.id().equals(QStringLiteral("c1"))); }));
    const auto left = awaitTask(
        db.run([&db](DbSession& s) { return std::make_pair(selectRows(s, db.messages), selectRows(s, db.outbox)); }));
    // The size is asserted first, since reading element 0 of an empty list would be undefined.
    ASSERT_EQ(left.first.size(), 1u);
    EXPECT_EQ(left.first[0].id, QStringLiteral("m2"));
    ASSERT_EQ(left.second.size(), 1u);
    EXPECT_EQ(left.second[0].messageId, QStringLiteral("m2"));
}

// Makes the last of four inserts fail and expects the three good ones to be gone as well.
TEST(DbDatabase, ATransactionTakesEffectWhollyOrNotAtAll) {
    test::TempStore store;
    auto& db = *store.db;
    EXPECT_THROW(awaitTask(db.transaction([&db](DbSession& s) {
                     seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1"));
                     // The seed has just stored the outbox row of m1, so this second one breaks
                     // the one-row-per-message rule inside the same transaction.
                     insertRow(s, db.outbox,
                               outboxCompanionForInsert(QStringLiteral("m1"), QStringLiteral("c1"), "dup", kT0, kT0));
                 })),
                 SqlError);
    EXPECT_EQ(countOf(db, db.chats), 0);
    EXPECT_EQ(countOf(db, db.messages), 0);
    EXPECT_EQ(countOf(db, db.outbox), 0);

    // The same ids go in without conflict, which also shows that the failed transaction left none
    // of them behind and that the database still takes writes.
    awaitTask(db.transaction(
        [&db](DbSession& s) { seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1")); }));
    EXPECT_EQ(countOf(db, db.outbox), 1);
}

// A statement kept for many runs: what one run bound never reaches the next.
TEST(DbDatabase, AStatementBoundByPositionLeavesNothingBoundAfterItsRunOrItsEnd) {
    test::TempStore store;
    awaitTask(store.db->run([](DbSession& s) {
        // Works on the connection below the session, where statements are prepared, bound by
        // position and kept.
        Connection& c = s.connection();
        // Column a is the detector of this test. An unbound parameter counts as NULL, so an insert
        // succeeds only if something is bound to position 1, and a leftover text would show up as
        // an insert that should have failed.
        c.execute(QStringLiteral("CREATE TABLE probe (a TEXT NOT NULL, b INTEGER, c TEXT)"));
        const QString insert = QStringLiteral("INSERT INTO probe VALUES (?, ?, ?)");
        const auto count = [&c] { return fromSql<qint64>(c.queryValue(QStringLiteral("SELECT count(*) FROM probe"))); };
        {
            // The inner block ends the handle before the connection uses the same text again
            // below. Positions count from 1.
            Connection::Statement st = c.statement(insert);
            // A temporary text: the statement keeps its own bytes until the run.
            st.bind(1, QStringLiteral("Привет")).bind(2, qint64(7)).bind(3, std::optional<QString>());
            // One row changed. The run also clears all three bindings, whether or not they are
            // needed again.
            EXPECT_EQ(st.execute(), 1);
            // Only b is bound now, so a is NULL and the insert has to fail. Had "Привет" stayed
            // bound, a second row would be stored silently.
            st.bind(2, qint64(8));
            EXPECT_THROW(st.execute(), SqlError) << "the first run's text is not bound again";
            EXPECT_THROW(st.bind(4, QStringLiteral("x")), SqlError) << "no such position";
            // Position 2 is left out on purpose: the 8 bound for the failed run must be gone as
            // well, so this row gets NULL in b.
            st.bind(1, QStringLiteral("b")).bind(3, std::optional<QString>(QStringLiteral("c")));
            EXPECT_EQ(st.execute(), 1) << "a failed bind leaves the statement usable";
            // Bound but never run, to leave something behind for the end of the handle to clear.
            st.bind(1, QStringLiteral("left bound"));
        }
        // The same text without values. If "left bound" had survived its handle, this would store
        // a third row instead of failing on a.
        EXPECT_THROW(c.execute(insert), SqlError) << "the end of the handle clears what it bound";
        EXPECT_EQ(count(), 2);
        // The rowid gives the order of insertion, so the first row is the one with 7 and the
        // second the one with the missing b.
        const ResultRows rows = c.query(QStringLiteral("SELECT a, b, c FROM probe ORDER BY rowid"));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(fromSql<QString>(rows[0].values()[0]), QStringLiteral("Привет"));
        EXPECT_EQ(fromSql<qint64>(rows[0].values()[1]), 7);
        EXPECT_TRUE(isNull(rows[0].values()[2]));
        // Shows that a failed run clears its bindings just like a good one; otherwise this would
        // be 8.
        EXPECT_TRUE(isNull(rows[1].values()[1]));
        EXPECT_EQ(fromSql<QString>(rows[1].values()[2]), QStringLiteral("c"));

        // The write gate stops a write before it runs, and leaves reads alone.
        c.setWriteGate([] { throw DbStateError(QStringLiteral("gate shut")); });
        // Preparing and binding pass while the gate is shut. The gate is asked when the statement
        // is about to run, and its exception reaches the caller unchanged.
        Connection::Statement write = c.statement(insert);
        write.bind(1, QStringLiteral("shut out"));
        EXPECT_THROW(write.execute(), DbStateError);
        // A read runs with the gate shut and reports 0 changed rows.
        EXPECT_EQ(c.statement(QStringLiteral("SELECT a FROM probe")).execute(), 0);
        // An empty function takes the gate away. The count is still 2, so the stopped write stored
        // nothing.
        c.setWriteGate({});
        EXPECT_EQ(count(), 2);
    }));
}

// Whole message rows of a run: stored once each with their instant, one noted write for the run,
// none left from a savepoint that was undone.
TEST(DbDatabase, MessageInsertsStoreWholeRowsOnceEachWithTheirInstant) {
    test::TempStore store;
    auto& db = *store.db;
    // Differs from kT0 both in the instant, by 123.456 seconds, and in being local, so a mix-up of
    // the two rows or a lost flag would show.
    const DbDateTime local = DbDateTime::fromMillis(1'700'000'123'456, false);
    const std::optional<QString> none;
    const std::optional<QString> file(QStringLiteral(R"({"name":"a.pdf"})"));
    const QString c1 = QStringLiteral("c1"), u1 = QStringLiteral("u1");
    const QString m1 = QStringLiteral("m1"), m2 = QStringLiteral("m2"), m3 = QStringLiteral("m3");
    const QString hi = QStringLiteral("привет"), caption = QStringLiteral("файл");
    awaitTask(db.transaction([&](DbSession& s) {
        insertRow(s, db.chats, chatsCompanionForInsert(c1, QStringLiteral("Chat"), ChatKind::personal));
        // Drops the note made by the chat insert, so that what writes() returns below comes from
        // the message inserts alone.
        s.forgetWrites();
        MessageInserts inserts(s, db);
        EXPECT_TRUE(inserts.insertIfAbsent({m1, c1, u1, hi, local, MessageStatus::delivered, none}));
        EXPECT_TRUE(inserts.insertIfAbsent({m2, c1, u1, caption, kT0, MessageStatus::sent, file}));
        // Body, instant and status all differ from the stored m1. The result is false, and the
        // comparison after the transaction shows that none of them replaced the first values.
        EXPECT_FALSE(inserts.insertIfAbsent({m1, c1, u1, QStringLiteral("again"), kT0, MessageStatus::read, none}))
            << "a stored id is not stored again";
        const QString missingChat = QStringLiteral("c-none");
        // Skipping a known id must not turn into skipping every failure: a missing chat is still
        // an error. The error stops only this insert, the transaction goes on, and m3 remains free
        // for use below.
        EXPECT_THROW(inserts.insertIfAbsent({m3, missingChat, u1, hi, kT0, MessageStatus::delivered, none}), SqlError)
            << "a message needs its chat";
        // Two stored rows, one skipped and one refused leave a single note for the table.
        EXPECT_EQ(s.writes().size(), 1u) << "a run of inserts notes its table once";

        // Starts the savepoint with an empty list, so a note found after it could only come from
        // inside.
        s.forgetWrites();
        EXPECT_THROW(s.savepoint([&] {
            inserts.insertIfAbsent({m3, c1, u1, hi, kT0, MessageStatus::delivered, none});
            throw DataError(QStringLiteral("undone"));
        }),
                     DataError);
        EXPECT_TRUE(s.writes().empty()) << "an undone insert leaves no note";
        // The same object is used after the undo. It returns true because the row of m3 went with
        // the savepoint, and it has to note its table anew. If it remembered having done so, this
        // row would be committed without waking the watchers of messages.
        EXPECT_TRUE(inserts.insertIfAbsent({m3, c1, u1, hi, kT0, MessageStatus::delivered, none}));
        EXPECT_EQ(s.writes(), (std::vector<TableWrite>{{QStringLiteral("messages"), WriteKind::Insert}}));
    }));
    const std::vector<MessageRow> rows = test::messageRows(db);
    ASSERT_EQ(rows.size(), 3u);
    // Keyed by id, so the checks don't depend on the order in which the rows are read.
    std::map<QString, MessageRow> byId;
    for (const MessageRow& r : rows) byId[r.id] = r;
    EXPECT_EQ(byId[m1], (MessageRow{m1, c1, u1, hi, local, MessageStatus::delivered, none}));
    EXPECT_EQ(byId[m2], (MessageRow{m2, c1, u1, caption, kT0, MessageStatus::sent, file}));
    // sent_ms keeps the instant as a number beside the text form. Sorted by id, element 0 is m1
    // with 1700000123456 and element 1 is m2 with 1700000000000.
    const auto instants = awaitTask(
        db.run([](DbSession& s) { return s.query(QStringLiteral("SELECT id, sent_ms FROM messages ORDER BY id")); }));
    ASSERT_EQ(instants.size(), 3u);
    EXPECT_EQ(fromSql<qint64>(instants[0].values()[1]), local.millisSinceEpoch());
    EXPECT_EQ(fromSql<qint64>(instants[1].values()[1]), kT0.millisSinceEpoch());
}

// The connection keeps statements, their result columns and the texts built for a set of columns.
TEST(DbDatabase, KeptStatementsFollowASchemaChangeAndEachWritesOwnColumnOrder) {
    test::TempStore store;
    auto& db = *store.db;
    using Names = QStringList;
    awaitTask(db.run([](DbSession& s) {
        Connection& c = s.connection();
        c.execute(QStringLiteral("CREATE TABLE probe (a TEXT)"));
        c.execute(QStringLiteral("INSERT INTO probe VALUES ('x')"));
        // The same text is run before and after the table changes, so the second run meets the
        // statement kept from the first.
        const QString all = QStringLiteral("SELECT * FROM probe");
        EXPECT_EQ(c.query(all).front().names(), Names{QStringLiteral("a")});
        // The row stored earlier has no b of its own and reads the default 'y'.
        c.execute(QStringLiteral("ALTER TABLE probe ADD COLUMN b TEXT DEFAULT 'y'"));
        // Names and values must both grow to two. Column names kept from the first run would still
        // list only a, and b could not be found by name.
        const ResultRows rows = c.query(all);
        EXPECT_EQ(rows.front().names(), (Names{QStringLiteral("a"), QStringLiteral("b")}));
        ASSERT_EQ(rows.front().values().size(), 2u);
        EXPECT_EQ(fromSql<QString>(rows.front().values()[1]), QStringLiteral("y"));
    }));

    const QString id = QStringLiteral("id"), name = QStringLiteral("name"), note = QStringLiteral("note");
    const auto byId = [&db](const QString& contact) { return db.contacts.id().equals(contact); };
    const auto contacts = awaitTask(db.run([&](DbSession& s) {
        // The two inserts have the same columns in opposite order. If the text built for the first
        // were used with the values of the second as they stand, "Bob" would land in id and "k2"
        // in name.
        s.insert(db.contacts, {{id, QStringLiteral("k1")}, {name, QStringLiteral("Ann")}});
        s.insert(db.contacts, {{name, QStringLiteral("Bob")}, {id, QStringLiteral("k2")}});
        // The same trap for updates: a swapped order would store "n2" as the name of k2 and "Bob
        // C" as its note, without any error since both are texts.
        s.update(db.contacts, {{name, QStringLiteral("Ann B")}, {note, QStringLiteral("n1")}},
                 byId(QStringLiteral("k1")));
        s.update(db.contacts, {{note, QStringLiteral("n2")}, {name, QStringLiteral("Bob C")}},
                 byId(QStringLiteral("k2")));
        // Sorted by id, so k1 is element 0 and k2 element 1.
        return selectRows(s, db.contacts, {{}, {db.contacts.id().ascending()}, {}});
    }));
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].id, QStringLiteral("k1"));
    EXPECT_EQ(contacts[0].name, QStringLiteral("Ann B"));
    EXPECT_EQ(contacts[0].note, std::optional<QString>(QStringLiteral("n1")));
    EXPECT_EQ(contacts[1].id, QStringLiteral("k2"));
    EXPECT_EQ(contacts[1].name, QStringLiteral("Bob C"));
    EXPECT_EQ(contacts[1].note, std::optional<QString>(QStringLiteral("n2")));
}

TEST(DbDatabase, StoredDateTimesOrderAndCompareByInstant) {
    // Set before the values are made, because the offset in the text of a local date-time comes
    // from the zone in force.
    test::ScopedTimeZone moscow("Europe/Moscow");
    test::TempStore store;
    auto& db = *store.db;
    // 26 Oct 2014 Moscow left UTC+4 for UTC+3: 01:30 +04:00 is earlier than 01:10 +03:00.
    const DbDateTime beforeChange = DbDateTime::fromMillis(
        QDateTime::fromString(QStringLiteral("2014-10-25T21:30:00Z"), Qt::ISODate).toMSecsSinceEpoch(), false);
    const DbDateTime afterChange = DbDateTime::fromMillis(
        QDateTime::fromString(QStringLiteral("2014-10-25T22:10:00Z"), Qt::ISODate).toMSecsSinceEpoch(), false);
    // Pins down the premise: as texts, 01:10 sorts before 01:30, while as instants it is 40
    // minutes later. Any ordering by text would therefore give the wrong result below.
    ASSERT_EQ(beforeChange.toStoredText(), QStringLiteral("2014-10-26T01:30:00.000 +04:00"));
    ASSERT_EQ(afterChange.toStoredText(), QStringLiteral("2014-10-26T01:10:00.000 +03:00"));

    std::vector<std::vector<ChatMessage>> seen;
    auto watch =
        watchChatMessages(db, QStringLiteral("c1"), [&seen](const std::vector<ChatMessage>& m) { seen.push_back(m); });
    // The later message goes in first, so neither the order of insertion nor the order of the
    // texts gives the expected list.
    awaitTask(db.run([&](DbSession& s) {
        insertRow(s, db.chats, chatsCompanionForInsert(QStringLiteral("c1"), QStringLiteral("A"), ChatKind::personal));
        insertRow(s, db.messages,
                  messagesCompanionForInsert(QStringLiteral("late"), QStringLiteral("c1"), QStringLiteral("u"),
                                             QStringLiteral("b"), afterChange, MessageStatus::sent));
        insertRow(s, db.messages,
                  messagesCompanionForInsert(QStringLiteral("early"), QStringLiteral("c1"), QStringLiteral("u"),
                                             QStringLiteral("a"), beforeChange, MessageStatus::sent));
    }));
    store.settle();
    // Only the latest delivery is looked at. How many came before it is left open, as the watch
    // also started while the chat did not exist.
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().size(), 2u);
    EXPECT_EQ(seen.back()[0].id, QStringLiteral("early"));
    EXPECT_EQ(seen.back()[1].id, QStringLiteral("late"));
    EXPECT_EQ(seen.back()[0].sentAt, beforeChange);

    // One minute after the early message, 21:31 UTC, and marked UTC while the rows are local.
    // Compared as text, "2014-10-25T21:31" lies before both stored texts and would match nothing;
    // by instant it matches exactly the early one.
    const DbDateTime between = DbDateTime::fromMillis(beforeChange.millisSinceEpoch() + 60'000, true);
    const auto earlier = awaitTask(db.run([&](DbSession& s) {
        return selectRows(s, db.messages, {db.messages.sentAt().lessThan(between), {}, {}});
    }));
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_EQ(earlier[0].id, QStringLiteral("early"));
}

// Writes values that cannot be turned into a row and expects a watch to report each one through
// its error callback, keep going, and deliver again after a repair.
TEST(DbDatabase, UnreadableStoredValuesFailTheReadNotTheProcess) {
    test::TempStore store;
    auto& db = *store.db;
    awaitTask(db.run([&db](DbSession& s) { seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1")); }));
    std::vector<QString> errors;
    std::vector<size_t> delivered;
    auto watch = watchChatMessages(
        db, QStringLiteral("c1"), [&](const std::vector<ChatMessage>& m) { delivered.push_back(m.size()); },
        [&](std::exception_ptr e) {
            // An exception_ptr can be read only by throwing it again. The message texts are kept
            // for the checks below.
            try {
                std::rethrow_exception(e);
            } catch (const DataError& d) {
                errors.push_back(QString::fromUtf8(d.what()));
            }
        });
    // Lets the first, good delivery arrive before the row is spoiled.
    store.settle();
    // Three kinds of bad value: a status outside the known ones, a text that is no date, and a
    // well-formed date for a day that does not exist. The second statement sets the status back to
    // 1, so that its error, and the one after it, is about the date.
    for (const char* sql : {"UPDATE messages SET status = 9", "UPDATE messages SET status = 1, sent_at = 'yesterday'",
                            "UPDATE messages SET sent_at = '2024-02-30T10:00:00.000Z'"}) {
        awaitTask(db.run([sql](DbSession& s) {
            // Raw SQL has to name the table it writes; that list is what wakes the watch.
            s.execute(QString::fromLatin1(sql), {}, {{QStringLiteral("messages"), WriteKind::Update}});
        }));
        // Settling after each statement keeps the three changes apart, so each bad state is read
        // and gives an error of its own.
        store.settle();
    }
    // Still the one delivery from before: a failed read does not reach the data callback, not even
    // as an empty list.
    EXPECT_EQ(delivered, std::vector<size_t>{1});
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("MessageStatus"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("yesterday"))) << errors[1].toStdString();

    // The watch survives the bad rows and delivers again once they are readable.
    awaitTask(db.run([](DbSession& s) {
        // 2024 is a leap year, so 29 February is a real day and the row can be read again.
        s.execute(QStringLiteral("UPDATE messages SET sent_at = '2024-02-29T10:00:00.000Z'"), {},
                  {{QStringLiteral("messages"), WriteKind::Update}});
    }));
    store.settle();
    EXPECT_EQ(delivered, (std::vector<size_t>{1, 1}));
}

// Fixes the order on closing: watches end first, work already queued still runs, and later
// requests are refused. The file is then opened again to see what was really stored.
TEST(DbDatabase, ClosingEndsWatchesFirstThenFinishesQueuedWork) {
    test::TempStore store;
    auto& db = *store.db;
    QStringList events;
    auto watch = watchOutboxCount(
        db, [&](const qint64&) { events << QStringLiteral("count"); }, {}, [&] { events << QStringLiteral("done"); });
    // Makes sure the first count has arrived, so that "count" comes before anything the close
    // causes.
    store.settle();
    // Queued before the close, not awaited: it still runs.
    auto pending =
        db.run([&db](DbSession& s) { seedChatWithMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1")); });
    // Not awaited yet. "done" has to be in the list before the next line adds its entry, so the
    // watches end within the call to close, not at some later point.
    auto closing = db.close();
    events << QStringLiteral("close asked");
    awaitTask(std::move(closing));
    awaitTask(std::move(pending));
    // A single "count", although the queued seed adds an outbox row: the watch had ended before
    // that work could wake it.
    EXPECT_EQ(events, (QStringList{QStringLiteral("count"), QStringLiteral("done"), QStringLiteral("close asked")}));
    EXPECT_FALSE(watch.active());
    // After the close a new run fails through its task with a clear state error.
    EXPECT_THROW(awaitTask(db.run([](DbSession&) {})), DbStateError);
    // A watch asked for on a closed database gives back an inactive handle and does not throw,
    // unlike run.
    EXPECT_FALSE(db.watch<int>(
                       {QStringLiteral("chats")}, [](DbSession&) { return 1; }, [](const int&) {})
                     .active());

    // Reads the file anew with the same key. One outbox row shows that the work queued before the
    // close was committed to disk.
    auto reopened = openEncryptedDatabase(store.path, test::kTestDbKey);
    EXPECT_EQ(countOf(*reopened, reopened->outbox), 1);
    awaitTask(reopened->close());
}

}  // namespace orvel::data
