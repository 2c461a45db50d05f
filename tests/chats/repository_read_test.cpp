/*
 * Runs the repository's reading and lookup calls against the test kit's database: the chat list,
 * the contacts and the opening of a direct chat. The two watch tests collect the lists they are
 * handed in a vector, change the data, let the store settle and then judge the last list, because
 * earlier ones may show a state in between. The direct-chat test awaits its calls one by one and
 * compares the returned id with the stored rows.
 */
#include <gtest/gtest.h>

#include "RepositoryKit.h"
#include "chats/repository/ChatErrors.h"

namespace orvel::chats {

using data::AppDatabase;
using data::ChatKind;
using data::ChatRow;
using data::ChatsCompanion;
using data::ChatSummary;
using data::DbDateTime;
using data::updateRows;

namespace {

using test::awaitTask;

TEST(RepositoryRead, ChatListNewestFirstWithUndatedChatsLast) {
    test::RepositoryKit kit;
    kit.addChat(QStringLiteral("undated"), QStringLiteral("u"));
    kit.addChat(QStringLiteral("old"), QStringLiteral("o"));
    kit.addChat(QStringLiteral("new"), QStringLiteral("n"));
    std::vector<std::vector<ChatSummary>> lists;
    auto watch = kit.repo->watchChatList([&](const std::vector<ChatSummary>& l) { lists.push_back(l); });
    kit.store.settle();
    // The three chats were added before the watch began, so a single list is expected here. It is
    // the baseline for the update below.
    ASSERT_EQ(lists.size(), 1u);

    // Written under different offsets: ordering compares instants.
    AppDatabase& d = kit.db();
    // The two instants are one millisecond apart, ...000 for "old" and ...001 for "new", and their
    // flags differ, so the order has to come from the instant itself.
    awaitTask(d.run([&d](data::DbSession& s) {
        ChatsCompanion old;
        old.lastAt = std::optional<DbDateTime>(DbDateTime::fromMillis(1'700'000'000'000, true));
        updateRows(s, d.chats, old, d.chats.id().equals(QStringLiteral("old")));
        ChatsCompanion fresh;
        fresh.lastAt = std::optional<DbDateTime>(DbDateTime::fromMillis(1'700'000'000'001, false));
        updateRows(s, d.chats, fresh, d.chats.id().equals(QStringLiteral("new")));
    }));
    kit.store.settle();
    ASSERT_GE(lists.size(), 2u);
    QStringList ids;
    for (const ChatSummary& c : lists.back()) ids.append(c.id);
    EXPECT_EQ(ids, (QStringList{"new", "old", "undated"}));
}

TEST(RepositoryRead, ContactsAreUpsertedWithoutTouchingChatsAndListedByName) {
    test::RepositoryKit kit;
    std::vector<std::vector<Contact>> lists;
    auto watch = kit.repo->watchContacts([&](const std::vector<Contact>& l) { lists.push_back(l); });
    kit.addContact(QStringLiteral("u2"), QStringLiteral("Борис"));
    awaitTask(kit.repo->upsertContact(Contact{QStringLiteral("u1"), QStringLiteral("Анна"), QStringLiteral("@anna"),
                                              QStringLiteral("заметка"), true, true}));
    EXPECT_EQ(awaitTask(kit.repo->findContact(QStringLiteral("u1")))->handle, QStringLiteral("@anna"));

    // Overwritten with exactly the new values.
    const Contact replaced{QStringLiteral("u1"), QStringLiteral("Вера"), std::nullopt, std::nullopt, false, false};
    // The second upsert drops the handle and the note and turns both flags off. Comparing whole
    // contacts below proves that the empty values replaced the old ones and were not skipped.
    awaitTask(kit.repo->upsertContact(replaced));
    EXPECT_EQ(awaitTask(kit.repo->findContact(QStringLiteral("u1"))), replaced);
    EXPECT_EQ(awaitTask(kit.repo->findContact(QStringLiteral("nobody"))), std::nullopt);
    kit.store.settle();
    ASSERT_FALSE(lists.empty());
    ASSERT_EQ(lists.back().size(), 2u);
    // Under the name Анна, u1 would come before Борис. Renamed to Вера it comes after, so the list
    // follows the current name.
    EXPECT_EQ(lists.back()[0].name, QStringLiteral("Борис"));
    EXPECT_EQ(lists.back()[1], replaced);
}

TEST(RepositoryRead, EnsureDirectChatReusesOrCreatesThePersonalChat) {
    test::RepositoryKit kit;
    try {
        awaitTask(kit.repo->ensureDirectChat(QStringLiteral("ghost")));
        // Reached when nothing was thrown. An exception of another type is not caught here and
        // fails the test as well.
        ADD_FAILURE() << "no contact, no chat";
    } catch (const ChatStateError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Контакт не найден"));
    }
    EXPECT_TRUE(kit.chats().empty());

    kit.addContact(QStringLiteral("alice"), QStringLiteral("Алиса"));
    EXPECT_EQ(awaitTask(kit.repo->ensureDirectChat(QStringLiteral("alice"))), QStringLiteral("dm:alice:me"));
    const ChatRow created = *kit.chat(QStringLiteral("dm:alice:me"));
    EXPECT_EQ(created.title, QStringLiteral("Алиса"));
    EXPECT_EQ(created.kind, ChatKind::personal);
    EXPECT_EQ(created.peerId, QStringLiteral("alice"));
    EXPECT_EQ(created.unread, 0);

    kit.addContact(QStringLiteral("zed"), QStringLiteral("Зед"));
    // This chat's id does not have the "dm:" form, so it can be found by its peer "zed" but not by
    // building an id.
    kit.addChat(QStringLiteral("legacy-zed"), QStringLiteral("старый"), QStringLiteral("zed"));
    EXPECT_EQ(awaitTask(kit.repo->ensureDirectChat(QStringLiteral("zed"))), QStringLiteral("legacy-zed"));
    EXPECT_EQ(kit.chats().size(), 2u) << "an existing personal chat is opened, nothing inserted";
    EXPECT_EQ(awaitTask(kit.repo->ensureDirectChat(QStringLiteral("alice"))), QStringLiteral("dm:alice:me"));
    EXPECT_EQ(kit.chats().size(), 2u);
}

}  // namespace
}  // namespace orvel::chats
