/*
 * Checks the sample chats both as a seed in memory and as rows read back from a temporary store.
 * seedDemoChats builds the seed from a user id and a moment, addDemoHistory pads it with older
 * messages, and seedChatsIfEmpty writes it and answers true, or answers false and changes nothing
 * when the store already has chats. Sample times are reckoned from the given moment or from its
 * midnight, so the tests pass a fixed one and can compare milliseconds.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <atomic>
#include <map>
#include <set>

#include "data/demo/DemoChats.h"
#include "support/StoreTesting.h"

namespace orvel::data {
using namespace orvel::test;

namespace {

// Reads a whole table on a database session. The table is captured by value, so the task does not
// lean on the caller's reference. No order is asked for, which is why tests that need a certain
// row first put the rows in a map by id.
template <class Table>
std::vector<typename Table::Row> all(TempStore& store, const Table& table) {
    return awaitTask(store.db->run([table](DbSession& s) { return selectRows(s, table); }));
}

TEST(DemoChats, AnEmptyDatabaseGetsTheSampleOnceAndAFilledOneIsLeftAlone) {
    TempStore store;
    const QDateTime now(QDate(2026, 12, 15), QTime(18, 20));
    EXPECT_TRUE(awaitTask(seedChatsIfEmpty(store.db, seedDemoChats("me", now))));
    EXPECT_EQ(all(store, store.db->contacts).size(), 7u);
    EXPECT_EQ(all(store, store.db->chats).size(), 6u);
    EXPECT_EQ(all(store, store.db->messages).size(), 10u);
    EXPECT_FALSE(awaitTask(seedChatsIfEmpty(store.db, seedDemoChats("me", now.addDays(1)))));
    EXPECT_EQ(all(store, store.db->messages).size(), 10u);

    // One chat of the user's own is enough to keep the sample out, and the empty contacts table
    // shows that no part of the seed is written then.
    TempStore other;
    awaitTask(other.db->run([&other](DbSession& s) {
        insertRow(s, other.db->chats, chatsCompanionForInsert("mine", "Мой чат", ChatKind::personal));
    }));
    EXPECT_FALSE(awaitTask(seedChatsIfEmpty(other.db, seedDemoChats("me", now))));
    EXPECT_EQ(all(other, other.db->chats).size(), 1u);
    EXPECT_TRUE(all(other, other.db->contacts).empty());
}

TEST(DemoChats, TheSeedIsMadeOnlyForAStoreWithoutChats) {
    TempStore store;
    const QDateTime now(QDate(2026, 12, 15), QTime(18, 20));
    // Counts how often a seed is really built. Being atomic, the count also holds if the maker
    // runs on a thread other than the test's.
    std::atomic<int> made = 0;
    auto maker = [&made, now] {
        ++made;
        DemoChatSeed seed = seedDemoChats("me", now);
        // The number is the total wanted, not the number to add: 10 sample messages are filled up
        // with 30 older ones to make 40.
        addDemoHistory(seed, "me", 40);
        return seed;
    };
    // Passes the maker itself instead of a finished seed, so the costly build can be skipped when
    // the store has chats.
    EXPECT_TRUE(awaitTask(seedChatsIfEmpty(store.db, std::function<DemoChatSeed()>(maker))));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(all(store, store.db->messages).size(), 40u);
    // The next opens of a seeded store make no seed.
    EXPECT_FALSE(awaitTask(seedChatsIfEmpty(store.db, std::function<DemoChatSeed()>(maker))));
    EXPECT_FALSE(awaitTask(seedChatsIfEmpty(store.db, std::function<DemoChatSeed()>(maker))));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(all(store, store.db->messages).size(), 40u);
}

TEST(DemoChats, TheEnglishSampleHasNoRussianText) {
    const DemoChatSeed seed = seedDemoChats("me", QDateTime(QDate(2026, 12, 15), QTime(18, 20)), true);
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList texts;
    // The requires test picks the branch at compile time: a nullable column holds an optional, and
    // its null becomes an empty string, while a plain column gives its text as it is. Columns that
    // were not set are skipped.
    auto text = [&texts](const auto& column) {
        if constexpr (requires { column.value().value_or(QString()); }) {
            if (column.present()) texts << column.value().value_or(QString());
        } else {
            if (column.present()) texts << column.value();
        }
    };
    for (const auto& c : seed.contacts) text(c.name), text(c.note);
    for (const auto& c : seed.chats) text(c.title), text(c.lastText), text(c.lastAuthor), text(c.hint);
    for (const auto& m : seed.messages) text(m.body);
    // Keeps the loop below from passing on an empty list, should the columns stop being collected.
    ASSERT_GT(texts.size(), 30);
    for (const QString& text : texts) EXPECT_FALSE(text.contains(cyrillic)) << text.toStdString();
    EXPECT_EQ(seed.chats.size(), 6u);
    EXPECT_EQ(seed.messages.size(), 10u);
}

TEST(DemoChats, ChatsAndMessagesFollowTheSampleTables) {
    TempStore store;
    const QDateTime now(QDate(2026, 12, 15), QTime(18, 20));
    // Recent sample times count back from now, older ones from midnight. The chat at 34 hours
    // before midnight lands on 13 December at 14:00, the one at 61 hours on 12 December at 11:00.
    const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0));
    // An id other than the usual me shows that the user's own messages take their author from the
    // argument.
    awaitTask(seedChatsIfEmpty(store.db, seedDemoChats("u42", now)));

    std::map<QString, ChatRow> chats;
    for (auto& c : all(store, store.db->chats)) chats.emplace(c.id, c);
    ASSERT_EQ(chats.size(), 6u);
    const ChatRow& family = chats.at("family");
    EXPECT_EQ(family.kind, ChatKind::group);
    EXPECT_EQ(family.unread, 47);
    EXPECT_EQ(family.lastText, "Сбор к 12, мангал с меня");
    EXPECT_EQ(family.lastAt->millisSinceEpoch(), now.addSecs(-8 * 60).toMSecsSinceEpoch());
    EXPECT_EQ(family.hint, QStringLiteral("Сбор в субботу в 12:00, от вас — салаты"));
    EXPECT_FALSE(family.peerId);
    EXPECT_EQ(chats.at("dm_lena").peerId, QStringLiteral("lena"));
    EXPECT_EQ(chats.at("dm_lena").unread, 2);
    EXPECT_EQ(chats.at("orvel").kind, ChatKind::assistant);
    EXPECT_TRUE(chats.at("bar").muted);
    EXPECT_EQ(chats.at("bar").kind, ChatKind::work);
    EXPECT_EQ(chats.at("dm_katya").lastAuthor, QStringLiteral("Вы"));
    EXPECT_EQ(chats.at("dm_katya").lastAt->millisSinceEpoch(), midnight.addSecs(-34 * 3600).toMSecsSinceEpoch());
    EXPECT_EQ(chats.at("dm_scam").peerId, QStringLiteral("scam_bank"));
    EXPECT_EQ(chats.at("dm_scam").lastAt->millisSinceEpoch(), midnight.addSecs(-61 * 3600).toMSecsSinceEpoch());

    std::map<QString, MessageRow> messages;
    for (auto& m : all(store, store.db->messages)) messages.emplace(m.id, m);
    EXPECT_EQ(messages.at("m2").authorId, "u42");
    EXPECT_EQ(messages.at("m2").status, MessageStatus::read);
    // 25 hours 57 minutes before 18:20 on the 15th is 16:23 on the 14th.
    EXPECT_EQ(messages.at("m2").sentAt.millisSinceEpoch(), now.addSecs(-(25 * 60 + 57) * 60).toMSecsSinceEpoch());
    EXPECT_EQ(messages.at("m9").status, MessageStatus::read);
    EXPECT_EQ(messages.at("m1").status, MessageStatus::sent);
    EXPECT_EQ(messages.at("m7").authorId, "orvel");
    // A chat keeps its preview text apart from its messages, so the sample has to hold the same
    // words in both places.
    EXPECT_EQ(messages.at("m10").body, chats.at("dm_scam").lastText);
    EXPECT_EQ(messages.at("m6").body, family.lastText);
    for (const auto& [id, m] : messages) EXPECT_FALSE(m.attachment) << id.toStdString();

    int verified = 0;
    for (const ContactRow& c : all(store, store.db->contacts)) {
        // Adds the bool as 0 or 1. With the line below, the total of one means that a single
        // contact is verified and that the same one is online.
        verified += c.verified;
        EXPECT_EQ(c.verified, c.online);
        if (c.id == "mama") {
            EXPECT_EQ(c.name, "Мама");
            EXPECT_FALSE(c.handle);
        } else {
            EXPECT_TRUE(c.handle && c.handle->startsWith('@')) << c.id.toStdString();
        }
    }
    EXPECT_EQ(verified, 1);
}

}  // namespace

TEST(DemoChats, AHistoryFillsTheSampleChatsWithOlderMessages) {
    TempStore store;
    const QDateTime now(QDate(2026, 12, 15), QTime(18, 20));
    DemoChatSeed seed = seedDemoChats("u42", now);
    // Must be taken before the history is added, since afterwards the minimum would include the
    // very messages it is compared with.
    qint64 oldest = seed.messages.front().sentAt.value().millisSinceEpoch();
    for (const auto& m : seed.messages) oldest = std::min(oldest, m.sentAt.value().millisSinceEpoch());
    addDemoHistory(seed, "u42", 2000);
    ASSERT_TRUE(awaitTask(seedChatsIfEmpty(store.db, std::move(seed))));
    const auto messages = all(store, store.db->messages);
    ASSERT_EQ(messages.size(), 2000u);
    std::set<QString> ids;
    std::map<QString, int> perChat;
    for (const MessageRow& m : messages) {
        ids.insert(m.id);
        // History ids begin with h; the sample's own messages are left out of the count per chat.
        if (!m.id.startsWith(QLatin1Char('h'))) continue;
        ++perChat[m.chatId];
        EXPECT_LT(m.sentAt.millisSinceEpoch(), oldest) << "older than the sample, so the last messages stay";
        EXPECT_FALSE(m.body.isEmpty());
    }
    // A set drops duplicates, so its full size proves that history ids clash neither with each
    // other nor with the sample's.
    EXPECT_EQ(ids.size(), 2000u);
    EXPECT_EQ(perChat.size(), 4u);
    // 1990 history messages over four of the six chats is about 497 each; the bound leaves room
    // for a slightly uneven split.
    for (const auto& [chat, count] : perChat) EXPECT_GE(count, 490) << chat.toStdString();

    // Fewer than the sample's ten asks for nothing.
    DemoChatSeed small = seedDemoChats("u42", now);
    addDemoHistory(small, "u42", 3);
    EXPECT_EQ(small.messages.size(), 10u);
}

}  // namespace orvel::data
