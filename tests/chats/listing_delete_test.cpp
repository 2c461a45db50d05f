/*
 * Exercises the ordered chat list and chat deletion with a real repository over a temporary
 * folder. A deletion records the chat and its time in the settings, which hides it, and purges its
 * rows from the database, so one half can succeed without the other. Messages enter through the
 * repository, the container supplies the list and the visibility holder, and the tests read the
 * database and settings back. A new session over the same folder and settings can finish a purge
 * that was left undone.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "RepositoryKit.h"
#include "chats/ChatsArea.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/listing/PinnedChats.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "support/InMemorySecureStore.h"
#include "support/SettingsKit.h"

namespace orvel::chats {

using data::AppDatabase;
using data::ChatRow;
using data::ChatSummary;
using data::DbDateTime;
using data::insertRow;
using data::MessageRow;
using data::messagesCompanionForInsert;
using data::MessageStatus;
using data::outboxCompanionForInsert;
using data::selectRows;

namespace {

using test::InMemorySecureStore;

using test::awaitTask;

const QString kDeletedChat = QStringLiteral("dm:anya:me");

// A container with the real repository provider over a temporary folder, on fake time. Nobody is
// signed in, so the repository belongs to the local user "me"; the demo chats it seeds are cleared.
class ListingTest : public ::testing::Test {
protected:
    explicit ListingTest(const QJsonObject& settingsJson = {}) : settings(settingsJson) {}
    void SetUp() override {
        startSession();
        AppDatabase& d = repo->database();
        awaitTask(d.transaction([&d](data::DbSession& s) {
            s.remove(d.chats, d.chats.id().isNotNull());
            s.remove(d.contacts, d.contacts.id().isNotNull());
        }));
    }
    // A session over the same folder and settings: a new container and the repository it opens.
    void startSession() {
        // The clock and folder overrides reach back into the fixture through this and &time, so
        // the fixture's members have to outlive the container.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            settings.override(),
            clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return time.now(); })),
            chatRepositoryOpenerProvider.overrideWithValue(
                makeChatRepositoryOpener(StoreEnvironment{secure, [this] { return dir.path(); }, &time})),
        });
        repo = awaitTask(container->readFuture(chatRepositoryProvider));
    }
    // The repository and the container go before the members are destroyed, because QTemporaryDir
    // removes its folder in its destructor. Resetting a pointer that a test has already emptied
    // does no harm.
    void TearDown() override {
        repo.reset();
        container.reset();
    }
    void deliver(const QString& id, const QString& text, qint64 serverMs) {
        awaitTask(repo->applyIncomingMessage(
            test::envelopeOf(TextPayload{text}, id, kDeletedChat, QStringLiteral("anya"), serverMs)));
    }
    std::vector<MessageRow> messages() { return test::messageRows(repo->database()); }
    // value() throws when the chat has no row, so a missing chat fails the test instead of reading
    // as an empty one.
    ChatRow chat(const QString& id) { return test::chatRow(repo->database(), id).value(); }
    // The ordered list once the stream has one.
    std::vector<ChatSummary> orderedList() {
        std::optional<std::vector<ChatSummary>> seen;
        auto sub = container->listen(
            chatListStreamProvider,
            [&](const auto&, const AsyncValue<std::vector<ChatSummary>>& v) {
                // States without a value are passed over; if none with a value comes in time, the
                // caller gets an empty list and its comparison fails.
                if (v.hasValue()) seen = v.value();
            },
            true);
        test::spinUntil([&] { return seen.has_value(); });
        return seen.value_or(std::vector<ChatSummary>{});
    }

    QTemporaryDir dir;
    test::SettingsKit settings;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    // Time moves only when a test advances it, so a deletion made at the start is saved with
    // exactly 1700000500000.
    test::FakeTime time{QDateTime::fromMSecsSinceEpoch(1'700'000'500'000)};
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<ChatRepository> repo;
};

class PinnedListTest : public ListingTest {
protected:
    // The pins are in the settings before SetUp builds the container; "zz" has no chat behind it.
    PinnedListTest() : ListingTest(QJsonObject{{"pinned_chats", QJsonArray{"orvel", "dm:anya:me", "zz"}}}) {}
};

TEST_F(PinnedListTest, PinsComeAfterTheAssistantAndMissingOnesAreSkipped) {
    awaitTask(repo->applyIncomingMessage(test::envelopeOf(TextPayload{QStringLiteral("b")}, QStringLiteral("b1"),
                                                          QStringLiteral("dm:bob:me"), QStringLiteral("bob"),
                                                          1'700'000'300'000)));
    deliver(QStringLiteral("a1"), QStringLiteral("a"), 1'700'000'100'000);
    QStringList ids;
    for (const ChatSummary& c : orderedList()) ids.append(c.id);
    // The message from anya is older than the one from bob (100'000 against 300'000 in the last
    // digits), so only the pin lifts her chat above his.
    EXPECT_EQ(ids, (QStringList{"orvel", "dm:anya:me", "dm:bob:me"}));

    // With no pins left the other two chats fall back to time order, while orvel still leads.
    container->notifier(pinnedChatsProvider).setState({});
    ids.clear();
    for (const ChatSummary& c : orderedList()) ids.append(c.id);
    EXPECT_EQ(ids, (QStringList{"orvel", "dm:bob:me", "dm:anya:me"})) << "unpinned: newest first";
}

// A store that cannot purge: the chat is hidden, the purge is tried again, and the failure is reported.
TEST_F(ListingTest, APurgeThatKeepsFailingIsReportedNotPassedOffAsDone) {
    deliver(QStringLiteral("old1"), QStringLiteral("раньше"), 1'700'000'100'000);
    // Closing the database makes the purge fail, while the settings can still be written.
    awaitTask(repo->database().close());
    EXPECT_THROW(awaitTask(container->notifier(chatVisibilityProvider).deleteChat(kDeletedChat)), ChatPurgeError);
    EXPECT_TRUE(container->read(chatVisibilityProvider).deletedAt(kDeletedChat)) << "hidden all the same";
}

// The session's container ends while the deletion is saved: what is left of the deletion does not reach
// for the gone container and ends without a purge, which the next session's repository finishes.
TEST_F(ListingTest, ADeletionOutlivedByItsContainerIsPurgedWhenTheStoreNextOpens) {
    deliver(QStringLiteral("old1"), QStringLiteral("раньше"), 1'700'000'100'000);
    // The deletion is started but not awaited, so that the container can be destroyed while it is
    // still under way.
    test::Watched<bool> deleting(container->notifier(chatVisibilityProvider).deleteChat(kDeletedChat));
    ASSERT_FALSE(deleting.done()) << "the settings are written in the background";
    container.reset();
    ASSERT_TRUE(test::spinUntil([&] { return deleting.done(); }));
    // False means the purge was not carried out, as distinct from ChatPurgeError, which reports a
    // purge that was tried and kept failing.
    EXPECT_FALSE(deleting.get()) << "not purged";
    EXPECT_EQ(settings.store->deletedChats(), QStringList{kDeletedChat + QStringLiteral("|1700000500000")})
        << "hidden all the same";
    // The old store has to be closed before another session opens the same folder. The test's own
    // shared pointer keeps the repository alive for this check after the container is gone.
    ASSERT_TRUE(test::spinUntil([&] { return repo->isClosed(); }));

    repo.reset();
    settings.restart();
    time.advance(60'000);
    startSession();
    AreaInstall install;
    chats::installChatsArea(install);
    // Runs the steps the chats area registers for a container; old1 must then disappear without a
    // second deleteChat call.
    for (const auto& step : install.withContainer) step(*container);
    ASSERT_TRUE(test::spinUntil([&] { return messages().empty(); })) << "purged once the store opened";
    EXPECT_EQ(chat(kChat).lastText, QString());
}

TEST_F(ListingTest, DeletingHidesTheChatPurgesItAndALaterMessageBringsItBack) {
    deliver(QStringLiteral("old1"), QStringLiteral("раньше"), 1'700'000'100'000);
    deliver(QStringLiteral("old2"), QStringLiteral("ещё"), 1'700'000'200'000);
    {
        AppDatabase& d = repo->database();
        // The pending message gets the very time of the deletion. A purge takes only what lies
        // before its cutoff, so without the extra second this message would stay.
        const DbDateTime at = DbDateTime::fromQDateTime(time.now());
        awaitTask(d.run([&d, at](data::DbSession& s) {
            insertRow(s, d.messages,
                      messagesCompanionForInsert(QStringLiteral("mine"), kDeletedChat, test::kMe, QStringLiteral("моё"),
                                                 at, MessageStatus::pending));
            // The queued row has to go with its message, or a deleted message could still be sent.
            insertRow(s, d.outbox, outboxCompanionForInsert(QStringLiteral("mine"), kDeletedChat, "ORV2{}", at, at));
        }));
    }
    awaitTask(
        settings.store->saveArchivedChats({kDeletedChat, QStringLiteral("other")}));  // before the holder is built

    EXPECT_TRUE(awaitTask(container->notifier(chatVisibilityProvider).deleteChat(kDeletedChat)));
    const ChatVisibility state = container->read(chatVisibilityProvider);
    // Deleting also takes the chat off the archived list and leaves the other entry alone.
    EXPECT_EQ(state.archived, QStringList{QStringLiteral("other")});
    ASSERT_TRUE(state.deletedAt(kDeletedChat));
    EXPECT_EQ(*state.deletedAt(kDeletedChat), time.now().toUTC());
    // Each entry is the chat id, a bar and the deletion time in milliseconds since the epoch.
    EXPECT_EQ(settings.store->deletedChats(), QStringList{kDeletedChat + QStringLiteral("|1700000500000")});

    EXPECT_TRUE(messages().empty()) << "the message sent this second goes too (cutoff + 1 s)";
    // The lambda holds its own database handle, so the handle stays valid for as long as the task
    // needs it.
    EXPECT_TRUE(awaitTask(repo->database().run([db = repo->databaseHandle()](data::DbSession& s) {
                    return selectRows(s, db->outbox);
                })).empty());
    const ChatRow hidden = chat(kDeletedChat);
    EXPECT_EQ(hidden.lastText, QString());
    // This is the time of old2, since "mine" was written straight into the tables. It lies before
    // the deletion at 500'000, and a chat is listed again only when its last time is later than
    // that.
    EXPECT_EQ(hidden.lastAt->millisSinceEpoch(), 1'700'000'200'000)
        << "the chat keeps its last time, so it stays hidden";

    // The next run reads the same state from the settings.
    settings.restart();
    // Loading the saved lists must give back an equal state, so the text format loses nothing.
    EXPECT_EQ(ChatVisibility::load(settings.store->archivedChats(), settings.store->deletedChats()), state);

    // Without this step the new message would carry the same time as the deletion and would not
    // count as later.
    time.advance(60'000);
    deliver(QStringLiteral("new1"), QStringLiteral("снова"), time.nowMs());
    const ChatRow back = chat(kDeletedChat);
    EXPECT_GT(back.lastAt->toQDateTime(), *state.deletedAt(kDeletedChat)) << "listed again";
    EXPECT_EQ(back.lastText, QStringLiteral("снова"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front().id, QStringLiteral("new1"));
}

TEST_F(ListingTest, PurgeWithNothingBeforeTheCutoffWritesNothing) {
    deliver(QStringLiteral("m1"), QStringLiteral("после"), 1'700'000'400'000);
    // The cutoff is exclusive: a message at 400'000 survives a cutoff of 400'000, and the returned
    // count of removed messages is 0.
    EXPECT_EQ(
        awaitTask(repo->purgeChatMessages(kDeletedChat, QDateTime::fromMSecsSinceEpoch(1'700'000'400'000, Qt::UTC))),
        0);
    EXPECT_EQ(chat(kDeletedChat).lastText, QStringLiteral("после"));
    // One millisecond later the same message lies before the cutoff, so it is removed and counted.
    EXPECT_EQ(
        awaitTask(repo->purgeChatMessages(kDeletedChat, QDateTime::fromMSecsSinceEpoch(1'700'000'400'001, Qt::UTC))),
        1);
}

}  // namespace
}  // namespace orvel::chats
