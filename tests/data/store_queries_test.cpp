// Query building blocks and live streams of the store: the outbox count, a chat's messages, and
// the conditions behind read marking.

#include <gtest/gtest.h>

#include "data/store/StoreQueries.h"
#include "support/StoreTesting.h"

namespace orvel::data {
using orvel::test::awaitTask;

namespace {

const QString kMe = QStringLiteral("me1");

DbDateTime at(int second) { return DbDateTime::fromMillis(1'700'000'000'000 + second * 1000LL, true); }

void addMessage(DbSession& s, const AppDatabase& db, const QString& chat, const QString& id, const QString& author,
                MessageStatus status, int second, bool queued = false) {
    insertRow(s, db.messages,
              messagesCompanionForInsert(id, chat, author, QStringLiteral("text ") + id, at(second), status));
    if (queued) insertRow(s, db.outbox, outboxCompanionForInsert(id, chat, "packet", at(second), at(second)));
}

void addChat(DbSession& s, const AppDatabase& db, const QString& chat) {
    insertRow(s, db.chats, chatsCompanionForInsert(chat, chat, ChatKind::personal));
}

}  // namespace

TEST(StoreQueries, OutboxCountFollowsSendsDeliveriesAndChatDeletes) {
    test::TempStore store;
    auto& db = *store.db;
    std::vector<qint64> counts;
    auto watch = watchOutboxCount(db, [&](const qint64& n) { counts.push_back(n); });
    store.settle();
    EXPECT_EQ(counts, std::vector<qint64>{0});

    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c1"));
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("m1"), kMe, MessageStatus::pending, 1, true);
    }));
    store.settle();
    EXPECT_EQ(counts.back(), 1);

    // Sent: the row goes and the message becomes sent, in one transaction.
    awaitTask(db.transaction([&](DbSession& s) {
        s.remove(db.outbox, db.outbox.messageId().equals(QStringLiteral("m1")));
        MessagesCompanion sent;
        sent.status = MessageStatus::sent;
        updateRows(s, db.messages, sent, db.messages.id().equals(QStringLiteral("m1")));
    }));
    store.settle();
    EXPECT_EQ(counts.back(), 0);

    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c2"));
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("m2"), kMe, MessageStatus::pending, 2, true);
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("m3"), kMe, MessageStatus::failed, 3, true);
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("m4"), kMe, MessageStatus::pending, 4, true);
    }));
    store.settle();
    EXPECT_EQ(counts.back(), 3);
    awaitTask(db.run([&](DbSession& s) { s.remove(db.chats, db.chats.id().equals(QStringLiteral("c2"))); }));
    store.settle();
    EXPECT_EQ(counts.back(), 1);
}

TEST(StoreQueries, UnreadIncomingSelectsOnlyOthersUnreadMessagesOfTheChat) {
    test::TempStore store;
    auto& db = *store.db;
    struct Row {
        const char* id;
        const char* chat;
        QString author;
        MessageStatus status;
        bool selected;
    };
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
        const qint64 none = updateRows(s, db.messages, read, messagesWithIds(db, {}));
        return std::make_tuple(selected, marked, none,
                               selectRows(s, db.messages, {{}, {db.messages.id().ascending()}, {}}));
    }));
    QStringList selectedIds, expected;
    for (const auto& m : std::get<0>(result)) selectedIds << m.id;
    for (const auto& r : rows)
        if (r.selected) expected << QString::fromLatin1(r.id);
    selectedIds.sort();
    EXPECT_EQ(selectedIds, expected);
    EXPECT_EQ(std::get<1>(result), expected.size());
    EXPECT_EQ(std::get<2>(result), 0);
    const auto& after = std::get<3>(result);
    ASSERT_EQ(after.size(), std::size(rows));
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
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
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0].empty());

    awaitTask(db.transaction([&](DbSession& s) {
        addChat(s, db, QStringLiteral("c1"));
        addChat(s, db, QStringLiteral("c2"));
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("late"), kMe, MessageStatus::sent, 30);
        addMessage(s, db, QStringLiteral("c1"), QStringLiteral("early"), QStringLiteral("peer"), MessageStatus::read,
                   10);
        addMessage(s, db, QStringLiteral("c2"), QStringLiteral("other"), kMe, MessageStatus::sent, 20);
        MessagesCompanion file = messagesCompanionForInsert(QStringLiteral("file"), QStringLiteral("c1"), kMe,
                                                            QString(), at(20), MessageStatus::pending);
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
    EXPECT_EQ(lists.back()[2].status, MessageStatus::delivered);
}

}  // namespace orvel::data
