// The store's providers in a container: the repository follows the identity (one file per user),
// is handed over to deliveries and closed when replaced, and the outbox count and a chat's
// messages stream from whichever repository is current. (Without a server the sample chats are
// there too; the messages queued here use ids of their own.)

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "chats/list/StoreFailureText.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "data/db/DbErrors.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "data/store/SetAside.h"
#include "data/store/UserDatabase.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/StoreTesting.h"

using namespace orvel;
using namespace orvel::chats;
using orvel::test::awaitTask;
using orvel::test::spinUntil;

namespace {

using orvel::test::InMemorySecureStore;

// A switch for the tests: it starts with nobody signed in, and setting its state changes the
// identity that the overridden provider watches.
class SignedIn : public Notifier<std::optional<Identity>> {
public:
    std::optional<Identity> build(Ref&) override { return std::nullopt; }
};
const NotifierProvider<SignedIn> signedIn(QStringLiteral("signedIn"));

class StoreProvidersTest : public ::testing::Test {
protected:
    // The opener and the set-aside step get the same secure store, folder and clock, so the second
    // moves the very file the first failed to open. The folder is passed as a function that reads
    // the fixture's own member. The API client is null, which is the build without a server.
    StoreProvidersTest()
        : container({chatRepositoryOpenerProvider.overrideWithValue(
                         makeChatRepositoryOpener(StoreEnvironment{secure, [this] { return dir.path(); }, &time})),
                     chatStoreSetAsideProvider.overrideWithValue(
                         makeChatStoreSetAside(StoreEnvironment{secure, [this] { return dir.path(); }, &time})),
                     data::identityProvider.overrideWith([](Ref& ref) { return ref.watch(signedIn); }),
                     data::apiClientProvider.overrideWithValue(nullptr)}) {}

    // Waits for the open to finish and rethrows its failure, which the tests of failed opens rely
    // on. After a sign-in it gives the new user's repository.
    std::shared_ptr<ChatRepository> repository() { return awaitTask(container.readFuture(chatRepositoryProvider)); }
    void signIn(const char* user) {
        container.notifier(signedIn).setState(Identity{QString::fromLatin1(user), QStringLiteral("d1")});
    }
    // Queues a message the way the outbox count sees it: a message row and an outbox row with the
    // same id. The chat is added only when missing, so several messages can share one. It all runs
    // in one transaction, so no watcher sees a message without its outbox entry.
    void queueMessage(ChatRepository& repo, const QString& chat, const QString& id) {
        data::AppDatabase& db = repo.database();
        awaitTask(db.transaction([&db, chat, id](data::DbSession& s) {
            if (s.count(db.chats, db.chats.id().equals(chat)) == 0)
                data::insertRow(s, db.chats, data::chatsCompanionForInsert(chat, chat, data::ChatKind::personal));
            const data::DbDateTime now = data::DbDateTime::fromMillis(1'700'000'000'000, true);
            data::insertRow(s, db.messages,
                            data::messagesCompanionForInsert(id, chat, QStringLiteral("me"), QStringLiteral("hi"), now,
                                                             data::MessageStatus::pending));
            data::insertRow(s, db.outbox, data::outboxCompanionForInsert(id, chat, "packet", now, now));
        }));
    }

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    test::FakeTime time;
    // Declared last because its overrides use the folder, the store and the clock: it is built
    // after them and destroyed before them.
    ProviderContainer container;
};

}  // namespace

TEST_F(StoreProvidersTest, TheRepositoryFollowsTheIdentityAndTheOldOneCloses) {
    const auto local = repository();
    // Without an identity the store falls back to the user id "me". The file name is "orvel_u"
    // followed by the id, which is why u1 below gives orvel_uu1.db.
    EXPECT_EQ(local->database().path(), dir.filePath(QStringLiteral("orvel_ume.db")));
    EXPECT_EQ(local->ownUserId(), QStringLiteral("me"));
    const auto handoff = container.read(chatRepositoryHandoffProvider);
    EXPECT_EQ(handoff->current(), local);

    signIn("u1");
    const auto mine = repository();
    EXPECT_NE(mine, local);
    EXPECT_EQ(mine->database().path(), dir.filePath(QStringLiteral("orvel_uu1.db")));
    // The old repository closes in the background after the new one is ready, so this is polled;
    // the database under it has to close as well.
    EXPECT_TRUE(spinUntil([&] { return local->isClosed() && local->database().isClosed(); }));
    EXPECT_FALSE(mine->isClosed());
    // Deliveries reach the current repository, however often it was replaced.
    EXPECT_EQ(awaitTask(handoff->take()), mine);
    // The handoff object itself survives the change of user, so whoever holds it need not fetch it
    // again.
    EXPECT_EQ(container.read(chatRepositoryHandoffProvider), handoff);
    // One key was written for each user, in the order they were opened, and none was written
    // twice.
    EXPECT_EQ(secure->writeLog,
              (QStringList{QStringLiteral("write:orvel.dbkey.me"), QStringLiteral("write:orvel.dbkey.u1")}));
}

TEST_F(StoreProvidersTest, AFailedOpenReachesTheProviderAndItsStreams) {
    // Set before the first read, because that read is what opens the store.
    secure->failAll = true;
    EXPECT_THROW(repository(), SecureStoreError);
    std::vector<AsyncValue<qint64>> seen;
    // The last argument asks for the current value at once. The open has already failed by now, so
    // the stream must pass that error on rather than stay loading.
    auto sub = container.listen(
        outboxCountProvider, [&](const auto&, const AsyncValue<qint64>& v) { seen.push_back(v); }, true);
    EXPECT_TRUE(spinUntil([&] { return !seen.empty() && seen.back().hasError(); }));
}

TEST_F(StoreProvidersTest, AFileThatCannotOpenIsKeptAsideAndAnEmptyStoreStartsWithTheSameKey) {
    const QString path = dir.filePath(QStringLiteral("orvel_uu1.db"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, 'x'));
    damaged.close();
    const QByteArray before = test::fileBytes(path);
    // The right key is stored beforehand, so the open gets past the key lookup and fails on the
    // contents of the file.
    awaitTask(secure->write(QStringLiteral("orvel.dbkey.u1"), test::kTestDbKey));
    signIn("u1");
    EXPECT_THROW(repository(), data::SqlError);

    const QString moved = awaitTask(setChatStoreAside(container));
    EXPECT_TRUE(moved.startsWith(dir.filePath(QStringLiteral("orvel_uu1-damaged-")))) << moved.toStdString();
    EXPECT_EQ(test::fileBytes(moved), before) << "kept, byte for byte";
    // After the move the same provider opens again without a new sign-in, and under the original
    // path, which is free now.
    const auto fresh = repository();
    EXPECT_EQ(fresh->database().path(), path);
    EXPECT_GT(
        awaitTask(fresh->database().run([&db = fresh->database()](data::DbSession& s) { return s.count(db.chats); })),
        0)
        << "a working store (with the sample chats of a build without a server)";
    EXPECT_EQ(secure->entries.value(QStringLiteral("orvel.dbkey.u1")), test::kTestDbKey) << "the key is kept";

    // A second time: the new name does not take the first one's place.
    awaitTask(fresh->close());
    // The clock is not advanced in this test, so both moves happen at the same moment and a name
    // made from the time alone would collide.
    const QString again = data::setDatabaseAside(path, time.now());
    EXPECT_NE(again, moved);
    EXPECT_TRUE(QFileInfo::exists(moved));
}

// The whole-file check runs beside the first reads: a damaged page that the chat list never reads
// still ends in the question to keep the file aside, with the file as it was.
TEST_F(StoreProvidersTest, ADamagedPageFoundAfterTheFirstReadsReachesTheChatListAsADamagedFile) {
    const QString path = dir.filePath(QStringLiteral("orvel_uu1.db"));
    {
        auto db = data::openEncryptedDatabase(path, test::kTestDbKey);
        awaitTask(db->transaction([&db = *db](data::DbSession& s) {
            data::insertRow(
                s, db.chats,
                data::chatsCompanionForInsert(QStringLiteral("c1"), QStringLiteral("Чат"), data::ChatKind::personal));
            // 400 messages of 400 characters make at least 160,000 bytes, or about 40 pages of
            // 4096, so there are plenty of pages that the chat list has no need to read.
            for (int m = 0; m < 400; ++m)
                data::insertRow(
                    s, db.messages,
                    data::messagesCompanionForInsert(QStringLiteral("m%1").arg(m), QStringLiteral("c1"),
                                                     QStringLiteral("u2"), QString(400, QChar(u'a' + m % 26)),
                                                     data::DbDateTime::fromMillis(1'700'000'000'000 + m, false),
                                                     data::MessageStatus::read));
        }));
        // Closed before the bytes are changed from outside, so no later write of the database can
        // cover the damage.
        awaitTask(db->close());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Picks a page two thirds into the file and a place 300 bytes inside it. With 50 pages the
    // whole-number division gives page 33, so offset 135,468. The 64 bytes written there stay
    // within that one page and leave the file size as it was.
    ASSERT_TRUE(file.seek((file.size() / 4096 * 2 / 3) * 4096 + 300));
    file.write(QByteArray(64, '\x33'));
    file.close();
    const QByteArray before = test::fileBytes(path);
    awaitTask(secure->write(QStringLiteral("orvel.dbkey.u1"), test::kTestDbKey));
    signIn("u1");

    // What the chat list shows from: the list, then its failure, told as a damaged file (the one
    // that offers to keep the file aside).
    std::vector<AsyncValue<std::vector<data::ChatSummary>>> seen;
    auto sub = container.listen(
        chatListProvider, [&](const auto&, const AsyncValue<std::vector<data::ChatSummary>>& v) { seen.push_back(v); },
        true);
    // Values may arrive first, so the wait looks at the latest entry and ends only when that is an
    // error.
    ASSERT_TRUE(spinUntil([&] { return !seen.empty() && seen.back().hasError(); }));
    EXPECT_EQ(storeFailureOf(seen.back().error()), StoreFailure::damaged);
    const QString moved = awaitTask(setChatStoreAside(container));
    // The moved file is compared with the damaged bytes, so neither the failed check nor the move
    // may have repaired or rewritten anything.
    EXPECT_EQ(test::fileBytes(moved), before) << "kept aside byte for byte";
}

TEST_F(StoreProvidersTest, TheOutboxCountStreamsFromTheCurrentRepository) {
    std::vector<AsyncValue<qint64>> seen;
    auto sub = container.listen(
        outboxCountProvider, [&](const auto&, const AsyncValue<qint64>& v) { seen.push_back(v); }, true);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().isLoading());  // nothing before the repository is ready
    ASSERT_TRUE(spinUntil([&] { return seen.back().hasValue(); }));
    EXPECT_EQ(seen.back().value(), 0);

    const auto local = repository();
    queueMessage(*local, QStringLiteral("c1"), QStringLiteral("q1"));
    queueMessage(*local, QStringLiteral("c1"), QStringLiteral("q2"));
    ASSERT_TRUE(spinUntil([&] { return seen.back().hasValue() && seen.back().value() == 2; }));
    // Only the chat row is removed here, yet both of its queued messages have to leave the outbox
    // with it, taking the count from 2 to 0.
    awaitTask(local->database().run([&local](data::DbSession& s) {
        s.remove(local->database().chats, local->database().chats.id().equals(QStringLiteral("c1")));
    }));
    ASSERT_TRUE(spinUntil([&] { return seen.back().hasValue() && seen.back().value() == 0; }));

    // Another user's repository has its own outbox.
    queueMessage(*local, QStringLiteral("c2"), QStringLiteral("q3"));
    ASSERT_TRUE(spinUntil([&] { return seen.back().hasValue() && seen.back().value() == 1; }));
    // The subscription is left as it is. It has to move to the new user's repository by itself,
    // and the count drops from 1 to 0 because q3 stays in the first user's file.
    signIn("u2");
    ASSERT_TRUE(spinUntil([&] { return seen.back().hasValue() && seen.back().value() == 0; }));
    // Asks for the repository again, since the one held above belongs to the previous user.
    queueMessage(*repository(), QStringLiteral("c9"), QStringLiteral("q9"));
    ASSERT_TRUE(spinUntil([&] { return seen.back().hasValue() && seen.back().value() == 1; }));
}

TEST_F(StoreProvidersTest, ChatMessagesStreamPerChatAndStopWhenNobodyWatches) {
    const auto repo = repository();
    queueMessage(*repo, QStringLiteral("c1"), QStringLiteral("q1"));
    queueMessage(*repo, QStringLiteral("c2"), QStringLiteral("other"));
    std::vector<std::vector<data::ChatMessage>> lists;
    auto sub = container.listen(
        chatMessagesProvider(QStringLiteral("c1")),
        [&](const auto&, const AsyncValue<data::ChatMessageWindow>& v) {
            // Loading states are skipped, so the list of snapshots grows only when messages are
            // delivered.
            if (v.hasValue()) lists.push_back(v.value().messages);
        },
        true);
    ASSERT_TRUE(spinUntil([&] { return !lists.empty(); }));
    // Only q1 is expected: the message in c2 was queued before the subscription and must not leak
    // into this chat's stream.
    ASSERT_EQ(lists.back().size(), 1u);
    EXPECT_EQ(lists.back()[0].id, QStringLiteral("q1"));
    queueMessage(*repo, QStringLiteral("c1"), QStringLiteral("q2"));
    ASSERT_TRUE(spinUntil([&] { return lists.back().size() == 2; }));

    EXPECT_TRUE(container.exists(chatMessagesProvider(QStringLiteral("c1"))));
    sub.close();
    // The provider goes away some time after its last listener, not within close(), so its absence
    // is polled.
    EXPECT_TRUE(spinUntil([&] { return !container.exists(chatMessagesProvider(QStringLiteral("c1"))); }));
    const size_t before = lists.size();
    queueMessage(*repo, QStringLiteral("c1"), QStringLiteral("q3"));
    // An empty run after the write gives a late update the chance to arrive; without it the
    // comparison could pass simply by being too early.
    awaitTask(repo->database().run([](data::DbSession&) {}));
    EXPECT_EQ(lists.size(), before);
}
