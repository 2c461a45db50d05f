// The chat repository as the local store builds it: opened per user over an encrypted file, its
// message stream, and its close (streams first, then the database).

#include <gtest/gtest.h>

#include <QFile>

#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryOpener.h"
#include "data/db/DbErrors.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/StoreTesting.h"

using namespace orvel;
using namespace orvel::chats;
using orvel::test::awaitTask;

namespace {

using orvel::test::InMemorySecureStore;

// The members are initialised in the order they are declared, so the opener must stay last: it
// takes the secure store and the address of the clock. The folder lambda captures this, so the
// fixture must not be copied or moved, and the opener must not outlive it.
struct OpenerFixture {
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    test::FakeTime time;
    ChatRepositoryOpener opener =
        makeChatRepositoryOpener(StoreEnvironment{secure, [this] { return dir.path(); }, &time});
};

// Blocks until the write has finished, which is why capturing db by reference in the task is
// sound. The chat row goes in before the message that names it.
void addChatWithMessage(data::AppDatabase& db, const QString& chat, const QString& message) {
    awaitTask(db.run([&db, chat, message](data::DbSession& s) {
        data::insertRow(s, db.chats, data::chatsCompanionForInsert(chat, chat, data::ChatKind::personal));
        data::insertRow(s, db.messages,
                        data::messagesCompanionForInsert(
                            message, chat, QStringLiteral("peer"), QStringLiteral("Привет"),
                            data::DbDateTime::fromMillis(1'000, true), data::MessageStatus::delivered));
    }));
}

}  // namespace

TEST(ChatRepository, OpensEachUsersOwnEncryptedFileAndReopensIt) {
    OpenerFixture f;
    auto repo = awaitTask(f.opener(QStringLiteral("u:42/x"), nullptr));
    EXPECT_EQ(repo->ownUserId(), QStringLiteral("u:42/x"));
    EXPECT_EQ(&repo->clock(), &f.time);
    // The file name is "orvel_u" plus the user id, with characters unfit for a path replaced:
    // "u:42/x" gives "u_42_x". The key entry checked next keeps the id as it is.
    EXPECT_EQ(repo->database().path(), f.dir.filePath(QStringLiteral("orvel_uu_42_x.db")));
    EXPECT_TRUE(f.secure->entries.contains(QStringLiteral("orvel.dbkey.u:42/x")));
    addChatWithMessage(repo->database(), QStringLiteral("dm:peer:u:42/x"), QStringLiteral("m1"));
    awaitTask(closeChatRepository(*repo));

    // With no user the id is "me", so this opening gets a file and a key of its own, apart from
    // those of the first user.
    auto local = awaitTask(f.opener(data::storeUserIdOf(std::nullopt), nullptr));
    EXPECT_EQ(local->database().path(), f.dir.filePath(QStringLiteral("orvel_ume.db")));
    awaitTask(local->close());

    auto again = awaitTask(f.opener(QStringLiteral("u:42/x"), nullptr));
    std::vector<std::vector<data::ChatMessage>> seen;
    auto watch = again->watchChatMessages(QStringLiteral("dm:peer:u:42/x"),
                                          [&](const std::vector<data::ChatMessage>& m) { seen.push_back(m); });
    // An empty session is awaited so that the watch has delivered its first list before the counts
    // are read.
    awaitTask(again->database().run([](data::DbSession&) {}));
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].size(), 1u);
    EXPECT_EQ(seen[0][0].body, QStringLiteral("Привет"));
    // The two writes come from "u:42/x" and "me". The third opening has to find the stored key,
    // since a new one could not decrypt the message read above.
    EXPECT_EQ(f.secure->writeLog.size(), 2);  // one key per user, none on reopening
    awaitTask(again->close());
}

TEST(ChatRepository, AnOpenFailureReachesTheCallerAndCreatesNothing) {
    OpenerFixture f;
    // Reading the key fails, which must not be taken for a missing key: the opener stops before it
    // writes a new key or creates the database file.
    f.secure->failingReads.insert(QStringLiteral("orvel.dbkey.u1"));
    EXPECT_THROW(awaitTask(f.opener(QStringLiteral("u1"), nullptr)), SecureStoreError);
    EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("orvel_uu1.db"))));
    EXPECT_TRUE(f.secure->writeLog.isEmpty());

    OpenerFixture noFolder;
    // Here the folder lookup itself throws, and the awaited opening must pass on that same error
    // type.
    auto broken = makeChatRepositoryOpener(StoreEnvironment{
        noFolder.secure, []() -> QString { throw data::DbStateError(QStringLiteral("no folder")); }, &noFolder.time});
    EXPECT_THROW(awaitTask(broken(QStringLiteral("u1"), nullptr)), data::DbStateError);
}

TEST(ChatRepository, CloseEndsTheSignalStreamThenPrivacyEventsThenTheDatabase) {
    test::TempStore store;
    test::FakeTime time;
    ChatRepository repo(store.db, QStringLiteral("me1"), nullptr, time);
    EXPECT_EQ(repo.databaseHandle(), store.db);
    QStringList order;
    int signalsSeen = 0;
    // The second callback of listen runs when the stream ends. The three of them append to one
    // list, which therefore records the closing order.
    auto signalSub = repo.incomingSignals().listen([&](const IncomingSignal&) { ++signalsSeen; },
                                                   [&] { order << QStringLiteral("signals"); });
    auto privacySub = repo.privacyEvents().listen({}, [&] { order << QStringLiteral("privacy"); });
    auto watch = repo.watchChatMessages(
        QStringLiteral("c1"), [](const std::vector<data::ChatMessage>&) {}, {},
        [&] { order << QStringLiteral("messages"); });
    // Lets the message watch deliver its first list, so that close meets a running stream.
    store.settle();
    repo.incomingSignals().publish(
        IncomingSignal{QStringLiteral("dm:a:me1"), {{"type", "invite"}}, QStringLiteral("a")});
    // No settling comes between publish and this check: a signal reaches its listeners within the
    // call.
    EXPECT_EQ(signalsSeen, 1);

    awaitTask(repo.close());
    EXPECT_EQ(order, (QStringList{QStringLiteral("signals"), QStringLiteral("privacy"), QStringLiteral("messages")}));
    EXPECT_TRUE(repo.isClosed());
    EXPECT_TRUE(store.db->isClosed());
    // Publishing after close neither throws nor reaches the old listener, so the count stays at 1.
    repo.incomingSignals().publish(IncomingSignal{QStringLiteral("dm:a:me1"), {{"type", "late"}}, QStringLiteral("a")});
    EXPECT_EQ(signalsSeen, 1);
    bool doneAtOnce = false;
    // A listener that arrives after close gets its done callback inside the listen call; nothing
    // is awaited before the flag is checked.
    auto late = repo.privacyEvents().listen({}, [&] { doneAtOnce = true; });
    EXPECT_TRUE(doneAtOnce);
    EXPECT_THROW(awaitTask(store.db->run([](data::DbSession&) {})), data::DbStateError);
}
