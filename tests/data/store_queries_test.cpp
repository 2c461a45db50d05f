// Query building blocks and live streams of the store: the outbox count, a chat's messages, its
// window of newest messages, the conditions behind read marking, and the indexes they go through.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <sqlcipher/sqlite3.h>

#include "data/store/StoreQueries.h"
#include "support/StoreTesting.h"

namespace orvel::data {
using orvel::test::awaitTask;

namespace {

const QString kMe = QStringLiteral("me1");

// Seconds after a fixed instant, so tests order messages with small numbers: at(10) is earlier
// than at(30).
DbDateTime at(int second) { return DbDateTime::fromMillis(1'700'000'000'000 + second * 1000LL, true); }

// With queued set, the message also gets an outbox row under the same id, the state of a message
// still waiting to be sent. Both inserts use the caller's session, so inside a transaction they
// appear together.
void addMessage(DbSession& s, const AppDatabase& db, const QString& chat, const QString& id, const QString& author,
                MessageStatus status, int second, bool queued = false) {
    insertRow(s, db.messages,
              messagesCompanionForInsert(id, chat, author, QStringLiteral("text ") + id, at(second), status));
    if (queued) insertRow(s, db.outbox, outboxCompanionForInsert(id, chat, "packet", at(second), at(second)));
}

void addChat(DbSession& s, const AppDatabase& db, const QString& chat) {
    insertRow(s, db.chats, chatsCompanionForInsert(chat, chat, ChatKind::personal));
}

// The statements SQLite runs on the store's connection while it is on.
class StatementLog {
public:
    // The log's address is handed to SQLite as callback context, so the object must stay in place,
    // and the database must outlive it.
    explicit StatementLog(AppDatabase& db) : db_(db) { set(true); }
    // Waits until tracing is off before the members go, so no callback can reach a destroyed list.
    ~StatementLog() { set(false); }
    QStringList texts() {
        // Statements may be logged on another thread than the one reading, so both sides take the
        // lock, and the reader gets a copy.
        std::lock_guard lock(mutex_);
        return texts_;
    }
    // Each step of the plan of each logged SELECT that reads messages: "SEARCH TABLE ...", "USE TEMP
    // B-TREE ...".
    std::vector<QStringList> messagePlans() {
        std::vector<QStringList> plans;
        // Works on a copy taken before the loop. The EXPLAIN statements below are traced as well,
        // and holding the lock while awaiting them would block their callback.
        for (const QString& sql : texts()) {
            // Keeps only reads of messages; the logged EXPLAIN statements do not start with SELECT
            // and drop out here too.
            if (!sql.startsWith(u"SELECT") || !sql.contains(QStringLiteral("FROM \"messages\""))) continue;
            plans.push_back(awaitTask(db_.run([sql](DbSession& s) {
                QStringList steps;
                // The logged text still has its placeholders, which is enough, since only the plan
                // is asked for. The readable step is the last column of each plan row.
                for (const ResultRow& r : s.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
                    steps << fromSql<QString>(r.values().back());
                return steps;
            })));
        }
        return plans;
    }

private:
    // For a statement event SQLite passes the context pointer second and the SQL text last.
    static int onStatement(unsigned, void* self, void*, void* text) {
        auto* log = static_cast<StatementLog*>(self);
        std::lock_guard lock(log->mutex_);
        log->texts_ << QString::fromUtf8(static_cast<const char*>(text));
        return 0;
    }
    void set(bool on) {
        // Goes through the store's own session, so the hook is changed in turn with its other work
        // and not in the middle of a statement.
        awaitTask(db_.run([this, on](DbSession& s) {
            // An empty mask and a null callback switch tracing off.
            sqlite3_trace_v2(s.connection().handle(), on ? SQLITE_TRACE_STMT : 0, on ? &onStatement : nullptr, this);
        }));
    }
    AppDatabase& db_;
    std::mutex mutex_;
    QStringList texts_;
};

}  // namespace

TEST(StoreQueries, OutboxCountFollowsSendsDeliveriesAndChatDeletes) {
    test::TempStore store;
    auto& db = *store.db;
    std::vector<qint64> counts;
    auto watch = watchOutboxCount(db, [&](const qint64& n) { counts.push_back(n); });
    // Lets the watcher catch up before its results are read; each change below is followed by the
    // same step.
    store.settle();
    EXPECT_EQ(counts, std::vector<qint64>{0});

    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c1"));
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1"), kMe, MessageStatus::pending, 1, true);
    }));
    store.settle();
    // Only the latest value is compared, so the test does not depend on how many times the watcher
    // reported in between.
    EXPECT_EQ(counts.back(), 1);

    // Sent: the row goes and the message becomes sent, in one transaction.
    awaitTask(db.transaction([&](DbSession& s) {
        s.remove(db.outbox, db.outbox.messageId().equals(QStringLiteral("m1")));
        // Only the fields set on a companion are written, so the message keeps its text, author
        // and time.
        MessagesCompanion sent;
        sent.status = MessageStatus::sent;
        updateRows(s, db.messages, sent, db.messages.id().equals(QStringLiteral("m1")));
    }));
    store.settle();
    EXPECT_EQ(counts.back(), 0);

    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c2"));
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("m2"), kMe, MessageStatus::pending, 2, true);
        // A failed message with an outbox row still counts, so c2 adds two and c1 one, which makes
        // three.
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("m3"), kMe, MessageStatus::failed, 3, true);
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("m4"), kMe, MessageStatus::pending, 4, true);
    }));
    store.settle();
    EXPECT_EQ(counts.back(), 3);
    // Only the chat is removed here, yet the count drops from 3 to 1: the outbox rows of m2 and m3
    // go with their chat.
    awaitTask(db.run([&](DbSession& s) { s.remove(db.chats, db.chats.id().equals(QStringLiteral("c2"))); }));
    store.settle();
    EXPECT_EQ(counts.back(), 1);
}

TEST(StoreQueries, UnreadIncomingSelectsOnlyOthersUnreadMessagesOfTheChat) {
    test::TempStore store;
    auto& db = *store.db;
    // One message and whether read marking should select it.
    struct Row {
        const char* id;
        const char* chat;
        QString author;
        MessageStatus status;
        bool selected;
    };
    // Ids are in alphabetical order because the final check pairs these rows by index with a
    // result sorted by id. The rows vary status, author and chat in turn, so each condition has a
    // row that it alone excludes.
    const Row rows[] = {
        {"a", "c1", QStringLiteral("peer"), MessageStatus::delivered, true},
        {"b", "c1", QStringLiteral("peer"), MessageStatus::sent, true},
        {"c", "c1", QStringLiteral("peer"), MessageStatus::pending, true},
        {"d", "c1", QStringLiteral("peer"), MessageStatus::read, false},
        {"e", "c1", kMe, MessageStatus::delivered, false},
        {"f", "c1", kMe, MessageStatus::failed, false},
        {"g", "c1", kMe, MessageStatus::read, false},
        {"h", "c2", QStringLiteral("peer"), MessageStatus::delivered, false},
    };
    const auto result = awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c1"));
        addChat(s, db, QStringLiteral("c2"));
        int second = 0;
        for (const auto& r : rows)
            addMessage(s, db, QString::fromLatin1(r.chat), QString::fromLatin1(r.id), r.author, r.status, ++second);
        // Read marking: select, then mark exactly the selected rows read.
        const auto selected = selectRows(s, db.messages, {unreadIncomingOf(db, QStringLiteral("c1"), kMe), {}, {}});
        MessagesCompanion read;
        read.status = MessageStatus::read;
        const qint64 marked = updateRows(s, db.messages, read, messagesWithIds(db, selected));
        // An empty id list must match no row; were it to drop the condition, the whole table would
        // be marked read.
        const qint64 none = updateRows(s, db.messages, read, messagesWithIds(db, {}));
        return std::make_tuple(selected, marked, none,
                               selectRows(s, db.messages, {{}, {db.messages.id().ascending()}, {}}));
    }));
    QStringList selectedIds, expected;
    for (const auto& m : std::get<0>(result)) selectedIds << m.id;
    for (const auto& r : rows)
        if (r.selected) expected << QString::fromLatin1(r.id);
    // The selection asks for no order, so the ids are sorted before the comparison.
    selectedIds.sort();
    EXPECT_EQ(selectedIds, expected);
    // The rows a, b and c are selected, so the update reports 3.
    EXPECT_EQ(std::get<1>(result), expected.size());
    EXPECT_EQ(std::get<2>(result), 0);
    const auto& after = std::get<3>(result);
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(after.size(), std::size(rows));
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        // Rows that were not selected keep their own status: f is still failed and h still
        // delivered.
        EXPECT_EQ(after[i].status, rows[i].selected ? MessageStatus::read : rows[i].status);
    }
}

TEST(StoreQueries, ChatMessagesComeInSendingOrderAfterEveryChange) {
    test::TempStore store;
    auto& db = *store.db;
    std::vector<std::vector<ChatMessage>> lists;
    auto watch =
        watchChatMessages(db, QStringLiteral("c1"), [&](const std::vector<ChatMessage>& m) { lists.push_back(m); });
    store.settle();
    // A watcher reports once at the start, even though the chat does not exist yet, and that first
    // list is empty.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0].empty());

    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c1"));
        addChat(s, db, QStringLiteral("c2"));
        // Inserted in the order 30, 10, 20 seconds, so a list in insertion order would fail the
        // checks below.
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("late"), kMe, MessageStatus::sent, 30);
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("early"), QStringLiteral("peer"), MessageStatus::read,
                   10);
        // Its time lies between the others, so a query that forgot the chat would show it in the
        // middle.
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("other"), kMe, MessageStatus::sent, 20);
        MessagesCompanion file = messagesCompanionForInsert(QStringLiteral("file"), QStringLiteral("c1"), kMe,
                                                            QString(), at(20), MessageStatus::pending);
        // Stored as JSON text in the row; the watcher hands it out parsed, as the check on kind
        // shows.
        file.attachment =
            QStringLiteral(R"({"id":"0123abcd","name":"a.png","size":7,"mime":"image/png","kind":"photo"})");
        insertRow(s, db.messages, file);
    }));
    store.settle();
    ASSERT_EQ(lists.size(), 2u);  // one transaction, one new list
    const auto& m = lists.back();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].id, QStringLiteral("early"));
    EXPECT_EQ(m[1].id, QStringLiteral("file"));
    EXPECT_EQ(m[2].id, QStringLiteral("late"));
    ASSERT_TRUE(m[1].attachment);
    EXPECT_EQ(m[1].attachment->kind, QStringLiteral("photo"));
    EXPECT_EQ(m[2].sentAt, at(30));

    // A change to another table does not re-run it; a status change does.
    awaitTask(db.run([&](DbSession& s) {
        // A write to contacts leaves the number of lists at 2, so the watcher follows the tables
        // it reads and not every commit.
        insertRow(s, db.contacts, contactsCompanionForInsert(QStringLiteral("k"), QStringLiteral("K")));
    }));
    store.settle();
    EXPECT_EQ(lists.size(), 2u);
    awaitTask(db.run([&](DbSession& s) {
        MessagesCompanion delivered;
        delivered.status = MessageStatus::delivered;
        updateRows(s, db.messages, delivered, db.messages.id().equals(QStringLiteral("late")));
    }));
    store.settle();
    ASSERT_EQ(lists.size(), 3u);
    // The status changed but the sending time did not, so the message stays in last place.
    EXPECT_EQ(lists.back()[2].status, MessageStatus::delivered);
}

TEST(StoreQueries, WindowsAndUnreadMessagesMatchTheOrderOfInstantsAcrossOffsets) {
    // Set before any time is built, so that local times take Moscow's offsets.
    test::ScopedTimeZone moscow("Europe/Moscow");
    test::TempStore store;
    auto& db = *store.db;
    // Around the night Moscow left UTC+4 for UTC+3, in local time and in UTC, some with microseconds,
    // stored in a shuffled order; instants at least 7 ms apart.
    const qint64 change = 1'414'272'600'000;  // 2014-10-25T21:30:00Z
    std::vector<int> order(60);
    for (int i = 0; i < int(order.size()); ++i) order[size_t(i)] = i;
    // The fixed seed gives a repeatable insertion order that is not the time order, so row order
    // cannot pass for sorting.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c1"));
        addChat(s, db, QStringLiteral("c2"));
        for (const int i : order) {
            // Steps of 97.007 seconds around the middle. By Moscow wall clock m47 falls at
            // 01:57:29 and the later m49 at 01:00:43, so ordering by local text would swap them.
            const qint64 micros = (change + (i - 30) * 97'007LL) * 1000 + (i % 3 == 0 ? 250 : 0);
            const DbDateTime t = DbDateTime::fromMicros(micros, i % 2 == 0);
            // Every fourth message is the user's own (15) and every fifth is read (12), with 3
            // being both. That leaves 36 unread from the peer.
            const QString author = i % 4 == 1 ? kMe : QStringLiteral("peer");
            const MessageStatus status = i % 5 == 0 ? MessageStatus::read : MessageStatus::delivered;
            insertRow(s, db.messages,
                      messagesCompanionForInsert(QStringLiteral("m%1").arg(i), QStringLiteral("c1"), author,
                                                 QStringLiteral("t"), t, status));
        }
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("elsewhere"), QStringLiteral("peer"),
                   MessageStatus::delivered, 0);
    }));
    // What the stored texts said before: ordered and selected through julianday().
    const auto textQuery = [&](const char* sql, std::vector<SqlValue> args = {}) {
        return awaitTask(db.run([sql, args](DbSession& s) {
            QStringList ids;
            for (const ResultRow& r : s.query(QString::fromLatin1(sql), args)) ids << fromSql<QString>(r.values()[0]);
            return ids;
        }));
    };
    // julianday() takes the offset in the text into account, so this is the order of instants,
    // worked out independently of the window query.
    const QStringList byText = textQuery("SELECT id FROM messages WHERE chat_id = 'c1' ORDER BY julianday(sent_at)");
    ASSERT_EQ(byText.size(), 60);
    // Covers one message, a few, one short of the chat, exactly the chat, and more than it holds.
    for (const int size : {1, 7, 59, 60, 100}) {
        SCOPED_TRACE(size);
        std::optional<ChatMessageWindow> window;
        auto watch = watchChatMessageWindow(db, QStringLiteral("c1"), kMe, size,
                                            [&](const ChatMessageWindow& w) { window = w; });
        store.settle();
        ASSERT_TRUE(window);
        QStringList ids;
        for (const ChatMessage& m : window->messages) ids << m.id;
        // The newest messages in ascending order: size 7 expects the list from index 53 on, and
        // size 100 is held at index 0.
        EXPECT_EQ(ids, byText.mid(std::max(0, int(byText.size()) - size)));
        // With 60 messages the window that fits exactly has nothing older, while 59 still has one.
        EXPECT_EQ(window->hasOlder, size < 60);
    }
    const QStringList unreadBefore =
        textQuery("SELECT id FROM messages WHERE chat_id = 'c1' AND author_id <> ? AND status <> 3 ORDER BY id", {kMe});
    QStringList unread;
    for (const MessageRow& r : awaitTask(db.run([&](DbSession& s) {
             return selectRows(s, db.messages, {unreadIncomingOf(db, QStringLiteral("c1"), kMe), {}, {}});
         })))
        unread << r.id;
    unread.sort();
    // Two empty lists would also be equal, so this makes sure that the comparison says something.
    EXPECT_FALSE(unread.isEmpty());
    EXPECT_EQ(unread, unreadBefore);
}

TEST(StoreQueries, TheWindowAndTheUnreadGoThroughTheirIndexesWithoutASort) {
    test::TempStore store;
    auto& db = *store.db;
    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c1"));
        addChat(s, db, QStringLiteral("c2"));
        // m0 is the user's own, m1 to m29 are read and m30 to m39 are unread from the peer.
        for (int i = 0; i < 40; ++i)
            addMessage(s, db, QStringLiteral("c1"), QStringLiteral("m%1").arg(i), i == 0 ? kMe : QStringLiteral("peer"),
                       i < 30 ? MessageStatus::read : MessageStatus::delivered, i);
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("x"), QStringLiteral("peer"), MessageStatus::delivered,
                   1);
    }));
    // Created after the inserts, so the log holds only what the window and the unread query run.
    StatementLog log(db);
    std::optional<ChatMessageWindow> window;
    // A window short of the chat's start, so the user's first message is looked up too.
    auto watch =
        watchChatMessageWindow(db, QStringLiteral("c1"), kMe, 10, [&](const ChatMessageWindow& w) { window = w; });
    store.settle();
    // The window holds m30 to m39. m0 lies before it, which sets ownBefore and proves that the
    // extra lookup took place.
    ASSERT_TRUE(window && window->hasOlder && window->ownBefore);
    const auto unread = awaitTask(db.run([&](DbSession& s) {
        return selectRows(s, db.messages, {unreadIncomingOf(db, QStringLiteral("c1"), kMe), {}, {}});
    }));
    EXPECT_EQ(unread.size(), 10u);
    // Three reads of messages are expected in this order: the window, the user's earlier message
    // and the unread selection. The checks below go by that position.
    const std::vector<QStringList> plans = log.messagePlans();
    ASSERT_EQ(plans.size(), 3u) << log.texts().join(u'\n').toStdString();
    // The third entry also has a lower limit on sent_ms, so the unread search starts at a bound
    // instead of walking through the whole chat.
    const char* indexes[] = {"USING INDEX messages_by_chat (chat_id=?)", "USING INDEX messages_by_chat (chat_id=?)",
                             "USING INDEX messages_by_chat (chat_id=? AND sent_ms>?)"};
    for (size_t i = 0; i < plans.size(); ++i) {
        const QString steps = plans[i].join(QStringLiteral("; "));
        SCOPED_TRACE(steps.toStdString());
        // One search of messages each (the unread one beside its chat's bound, one key lookup).
        const auto searches = std::count_if(plans[i].begin(), plans[i].end(),
                                            [](const QString& step) { return step.contains(u"TABLE messages"); });
        ASSERT_EQ(searches, 1);
        // The first two plans are a single index search. The unread plan has two more steps, among
        // them the key lookup of its bound.
        ASSERT_EQ(plans[i].size(), i < 2 ? 1 : 3);
        if (i == 2) {
            EXPECT_TRUE(steps.contains(QLatin1String("SEARCH TABLE unread_bounds USING PRIMARY KEY")));
        }
        EXPECT_TRUE(steps.contains(QLatin1String(indexes[i])));
        // SQLite names a temporary B-tree when it has to sort or group by itself. Its absence
        // shows that the index already delivers the rows in order.
        EXPECT_FALSE(steps.contains(QStringLiteral("TEMP B-TREE")));
    }
}

}  // namespace orvel::data
