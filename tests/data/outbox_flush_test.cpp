/*
 * Drives the outbox against a temporary store, a fake transport and a clock that the tests step by
 * hand. queue stores a pending message with its outbox row, and flush sends what is due and
 * returns how many went out. The tests then compare what the transport was given with the rows and
 * statuses left behind. A row that was sent disappears, while a failed one stays with its
 * attempts, its error and the time of the next try. Within a chat an older row that is not yet due
 * holds back the newer ones.
 */
#include <gtest/gtest.h>

#include "chats/payload/PacketReaders.h"
#include "core/async/Spawn.h"
#include "data/outbox/Outbox.h"
#include "data/realtime/Completer.h"
#include "data/realtime/TvkErrors.h"
#include "data/transport/PacketTransport.h"
#include "support/FakeTime.h"
#include "support/FakeTransport.h"
#include "support/StoreTesting.h"

namespace orvel::data {
using namespace orvel::test;

namespace {

class OutboxFlush : public ::testing::Test {
protected:
    // Two chats, so that a test can hold up one and watch the other go on.
    void SetUp() override {
        awaitTask(store.db->run([this](DbSession& s) {
            insertRow(s, store.db->chats, chatsCompanionForInsert("dm:me:bob", "Bob", ChatKind::personal));
            insertRow(s, store.db->chats, chatsCompanionForInsert("dm:ann:me", "Ann", ChatKind::personal));
        }));
    }

    // A pending message with its outbox row, created `createdAgoMs` ago and due `dueInMs` from now.
    void queue(const QString& id, qint64 createdAgoMs = 0, qint64 dueInMs = 0, QByteArray packet = "ORV2{}",
               const QString& chat = QStringLiteral("dm:me:bob")) {
        const DbDateTime created = DbDateTime::fromQDateTime(time.now().addMSecs(-createdAgoMs));
        const DbDateTime due = DbDateTime::fromQDateTime(time.now().addMSecs(dueInMs));
        // The message and its outbox row are written in one transaction, so a flush cannot meet
        // one without the other. The arguments are captured by value for the time the task runs.
        awaitTask(store.db->transaction([=, this](DbSession& s) {
            insertRow(s, store.db->messages,
                      messagesCompanionForInsert(id, chat, "me", "hi", created, MessageStatus::pending));
            insertRow(s, store.db->outbox, outboxCompanionForInsert(id, chat, packet, due, created));
        }));
    }

    std::vector<OutboxRow> rows() {
        const OutboxTable outbox = store.db->outbox;
        return awaitTask(store.db->run([outbox](DbSession& s) { return selectRows(s, outbox); }));
    }
    // Empty when the row is gone, which after a flush means the message was sent. Tests
    // dereference the result only where the row has to be there.
    std::optional<OutboxRow> row(const QString& messageId) {
        for (auto& r : rows())
            if (r.messageId == messageId) return r;
        return std::nullopt;
    }
    // Throws when there is no such message, so a wrong id cannot pass for some default status.
    MessageStatus status(const QString& id) {
        const MessagesTable messages = store.db->messages;
        auto found = awaitTask(store.db->run([messages, id](DbSession& s) {
            return selectRows(s, messages, {messages.id().equals(id), {}, {}});
        }));
        if (found.empty()) throw std::runtime_error("no such message");
        return found.front().status;
    }
    // Counts from the fake clock: 0 is due right now, a negative value is overdue.
    qint64 dueInMs(const OutboxRow& r) { return r.nextAttemptAt.millisSinceEpoch() - time.nowMs(); }
    int flush() { return awaitTask(outbox->flushOutbox()); }

    // The outbox is built from the three members above it, so they must be declared first; they
    // are then also destroyed after it.
    TempStore store;
    FakeTime time{QDateTime(QDate(2026, 3, 29), QTime(1, 30))};
    // Unavailable for the outbox's own wake-up, so only the test's flushes run (sends still go through).
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>(false, true);
    std::shared_ptr<Outbox> outbox = Outbox::create(store.db, transport, time, time, &chats::packetRefs);
};

TEST_F(OutboxFlush, OfflineSendRecordsTheReasonWaitsTwoSecondsAndStopsThePass) {
    queue("m1", 3000);
    queue("m2", 2000);
    transport->failAll = std::make_exception_ptr(TransportUnavailable("offline"));
    EXPECT_EQ(flush(), 0);
    EXPECT_EQ(transport->givenIds(), QStringList{"m1"}) << "the rows behind it are not tried";
    const OutboxRow first = *row("m1");
    EXPECT_EQ(first.attempts, 1);
    EXPECT_EQ(first.lastError, QStringLiteral("offline"));
    EXPECT_EQ(dueInMs(first), 2000);
    // m2 was not tried, so no attempt is charged to it.
    EXPECT_EQ(row("m2")->attempts, 0);
    EXPECT_EQ(status("m1"), MessageStatus::pending);

    transport->failAll = nullptr;
    time.advance(2000);
    EXPECT_EQ(flush(), 2);
    // The fake transport notes failed sends as well, hence m1 twice.
    EXPECT_EQ(transport->givenIds(), (QStringList{"m1", "m1", "m2"}));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(status("m1"), MessageStatus::sent);
    EXPECT_EQ(status("m2"), MessageStatus::sent);
}

TEST_F(OutboxFlush, FailuresAreRecordedByKindAndOnlyAnUnavailableTransportEndsThePass) {
    struct Case {
        std::exception_ptr error;
        QString lastError;
        bool stops;
    };
    // The stored reason is the text of a TransportUnavailable, tvk_ with the status of a TvkError,
    // and for other exceptions the type's name, so boom is not stored. The first three end the
    // pass, the rest let it go on.
    const Case cases[] = {
        {std::make_exception_ptr(TransportUnavailable("devices")), "devices", true},
        {std::make_exception_ptr(TransportUnavailable("timeout")), "timeout", true},
        {std::make_exception_ptr(TransportUnavailable("closed")), "closed", true},
        {std::make_exception_ptr(TvkError(429, 1500)), "tvk_429", false},
        {std::make_exception_ptr(std::invalid_argument("Пока только личные чаты TVK")), "invalid_argument", false},
        {std::make_exception_ptr(std::runtime_error("boom")), "runtime_error", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Both rows go to the same chat, and the failing one is a second older, so it is tried
        // first. When its error does not end the pass, the row behind still goes out and the flush
        // counts 1.
        const QString failing = QStringLiteral("f%1").arg(++n);
        const QString behind = QStringLiteral("b%1").arg(n);
        queue(failing, 2000);
        queue(behind, 1000);
        transport->failures = {{failing, c.error}};
        transport->given.clear();
        EXPECT_EQ(flush(), c.stops ? 0 : 1) << c.lastError.toStdString();
        EXPECT_EQ(row(failing)->lastError, c.lastError);
        EXPECT_EQ(row(failing)->attempts, 1);
        EXPECT_EQ(row(behind).has_value(), c.stops) << c.lastError.toStdString();
        // Clean up for the next case: let both go out.
        transport->failures.clear();
        // Two seconds is the wait after a first failure, so the failing row is due again.
        time.advance(2000);
        flush();
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(OutboxFlush, TheTwelfthFailureMarksTheMessageFailedAndWaitsFiveMinutes) {
    queue("m1");
    transport->failAll = std::make_exception_ptr(TvkError(500));
    // The wait doubles from 2000 up to 256000 at the eighth failure. The ninth would give 512000
    // and is cut to 300000, which then stays.
    const qint64 waits[] = {2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 300000, 300000, 300000, 300000};
    for (int attempt = 1; attempt <= 12; ++attempt) {
        flush();
        const OutboxRow r = *row("m1");
        EXPECT_EQ(r.attempts, attempt);
        EXPECT_EQ(dueInMs(r), waits[attempt - 1]) << attempt;
        EXPECT_EQ(status("m1"), attempt < 12 ? MessageStatus::pending : MessageStatus::failed) << attempt;
        // Moves the clock exactly to the due time: a row due at this very moment has to be taken,
        // or the next round would find the attempts unchanged.
        time.advance(dueInMs(r));
    }
    transport->failAll = nullptr;
    EXPECT_EQ(flush(), 1) << "a failed message's row keeps being retried";
    EXPECT_EQ(status("m1"), MessageStatus::sent);
}

TEST_F(OutboxFlush, AReceiptThatCameFirstKeepsItsMarkThroughTheBookkeeping) {
    struct Case {
        MessageStatus marked;
        bool succeeds;
        MessageStatus after;
    };
    // A success lifts pending and failed to sent but does not pull delivered or read back. A
    // failure leaves delivered alone too, even at the attempt that would mark a pending message as
    // failed.
    const Case cases[] = {
        {MessageStatus::pending, true, MessageStatus::sent},         {MessageStatus::failed, true, MessageStatus::sent},
        {MessageStatus::delivered, true, MessageStatus::delivered},  {MessageStatus::read, true, MessageStatus::read},
        {MessageStatus::delivered, false, MessageStatus::delivered},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("m%1").arg(++n);
        queue(id);
        // Stands for the row a pass already holds in memory while the receipt changes the stored
        // message.
        OutboxRow queued = *row(id);
        // The twelfth failure would mark a pending message failed.
        queued.attempts = kOutboxFailedFromAttempt - 1;
        const MessagesTable messages = store.db->messages;
        // Writes the status straight into the table, as a receipt landing during the send would
        // leave it.
        awaitTask(store.db->run([messages, id, c](DbSession& s) {
            MessagesCompanion mark;
            mark.status = c.marked;
            updateRows(s, messages, mark, messages.id().equals(id));
        }));
        if (c.succeeds)
            awaitTask(outbox->completeOutboxEntry(queued));
        else
            awaitTask(outbox->recordSendFailure(queued, QStringLiteral("timeout")));
        EXPECT_EQ(status(id), c.after) << n;
    }
}

TEST_F(OutboxFlush, RetryNowMakesAFailedMessagePendingAndDue) {
    queue("m1");
    transport->failAll = std::make_exception_ptr(TvkError(500));
    for (int i = 0; i < 12; ++i) {
        flush();
        // 300000 is the longest wait, so the row is due again in each round and twelve flushes
        // make twelve failures.
        time.advance(300000);
    }
    ASSERT_EQ(status("m1"), MessageStatus::failed);
    EXPECT_EQ(flush(), 0) << "nothing is due before the retry";
    awaitTask(outbox->retryOutboxNow("m1"));
    EXPECT_EQ(status("m1"), MessageStatus::pending);
    // The count starts over along with the due time, so a further failure would wait two seconds
    // again and not five minutes.
    EXPECT_EQ(row("m1")->attempts, 0);
    EXPECT_EQ(dueInMs(*row("m1")), 0);
    transport->failAll = nullptr;
    EXPECT_EQ(flush(), 1);
    EXPECT_EQ(status("m1"), MessageStatus::sent);
}

TEST_F(OutboxFlush, DueRowsGoInCreationOrderThenIdOrderAndFutureRowsWait) {
    queue("later", 1000, 0, "ORV2{}", "dm:ann:me");
    // Two rows with one creation time: same-b is stored first and goes out first below, so the tie
    // follows the order of storing and not the spelling of the message ids.
    queue("same-b", 5000, 0, "ORV2{}", "dm:ann:me");
    queue("same-a", 5000, 0, "ORV2{}", "dm:ann:me");
    // The oldest row of its chat but due in a minute, so it holds back the three that are due
    // already.
    queue("future", 9000, 60000, "ORV2{}", "dm:ann:me");
    EXPECT_EQ(flush(), 0) << "nothing overtakes the older row of its chat that is not due";
    queue("elsewhere", 500);
    EXPECT_EQ(flush(), 1) << "other chats go on";
    // Now the blocking row is due itself; it goes first and the other three follow in the same
    // pass.
    time.advance(60000);
    EXPECT_EQ(flush(), 4);
    EXPECT_EQ(transport->givenIds(), (QStringList{"elsewhere", "future", "same-b", "same-a", "later"}));
}

TEST_F(OutboxFlush, AChatsMessagesKeepTheirOrderAfterAFailedAttempt) {
    queue("m1", 3000);
    queue("m2", 2000);
    queue("m3", 1000);
    transport->failAll = std::make_exception_ptr(TransportUnavailable("offline"));
    EXPECT_EQ(flush(), 0);
    transport->failAll = nullptr;
    time.advance(1000);  // reconnected before m1 is due again
    EXPECT_EQ(flush(), 0) << "m2 and m3 wait for m1";
    // Two seconds in all since the failure, so m1 is due and frees the rows behind it.
    time.advance(1000);
    EXPECT_EQ(flush(), 3);
    EXPECT_EQ(transport->givenIds(), (QStringList{"m1", "m1", "m2", "m3"}));
}

TEST_F(OutboxFlush, EnvelopesCarryTheRowAndTheFilePayloadsReferences) {
    // The ages of 2000, 1000 and 500 fix the sending order, which the indexes into given rely on.
    queue("text", 2000, 0, "ORV2{\"text\":{\"body\":\"hi\"}}");
    queue(
        "file", 1000, 0,
        "ORV2{\"file\":{\"id\":\"a77e-0007\",\"name\":\"a.jpg\",\"size\":3,\"mime\":\"image/jpeg\",\"kind\":\"photo\","
        "\"private\":{\"view_once\":true,\"no_forward\":true}}}");
    // JSON that is cut off is no reason to hold the message back: it is sent with the packet as it
    // is and without media references.
    queue("broken", 500, 0, "ORV2{\"file\":");
    EXPECT_EQ(flush(), 3);
    ASSERT_EQ(transport->given.size(), 3);
    const OutboundEnvelope& text = transport->given[0];
    EXPECT_EQ(text.clientMsgId, "text");
    EXPECT_EQ(text.conversationId, "dm:me:bob");
    EXPECT_EQ(text.priority, "normal");
    EXPECT_EQ(text.packet, QByteArray("ORV2{\"text\":{\"body\":\"hi\"}}"));
    EXPECT_TRUE(text.mediaRefs.isEmpty());
    EXPECT_FALSE(text.privateOptions);
    EXPECT_EQ(transport->given[1].mediaRefs, QStringList{"a77e-0007"});
    ASSERT_TRUE(transport->given[1].privateOptions);
    // Comparing the dumped text checks the order of the keys as well as their values.
    EXPECT_EQ(transport->given[1].privateOptions->dump(), R"({"view_once":true,"no_forward":true})");
    EXPECT_TRUE(transport->given[2].mediaRefs.isEmpty());
}

TEST_F(OutboxFlush, AFlushDuringAFlushAnswersZeroAndTheRunningOneTakesAnotherPass) {
    queue("m1");
    // In this mode a send stays open until release, which keeps the first flush in the middle of
    // its pass.
    transport->mode = FakeTransport::Mode::hold;
    // Starts the flush without waiting for it, unlike flush(), which would not return while the
    // send is held.
    Watched<int> running(outbox->flushOutbox());
    ASSERT_TRUE(spinUntil([&] { return transport->given.size() == 1; }));
    EXPECT_TRUE(outbox->busy());
    queue("m2");
    // Zero is not the whole effect: the call also tells the running flush to look at the queue
    // once more.
    EXPECT_EQ(flush(), 0);
    EXPECT_EQ(transport->givenIds(), QStringList{"m1"}) << "the second flush sends nothing itself";
    // The mode has to change before the release, or m2 would be held in the extra pass.
    transport->mode = FakeTransport::Mode::accept;
    transport->release();
    ASSERT_TRUE(spinUntil([&] { return running.done(); }));
    EXPECT_EQ(running.get(), 2) << "m2, stored during the pass, goes out in the extra pass";
    EXPECT_FALSE(outbox->busy());
    EXPECT_TRUE(rows().empty());
}

TEST_F(OutboxFlush, AFlushAskedForWhileTheWakeUpIsPlannedIsNotLost) {
    transport->available = true;
    queue("m1");
    // The outbox reads the availability as it plans its wake-up, after the pass: a message stored and
    // flushed right then must still go out, though the planning may read the queue before it.
    transport->onAvailabilityRead = [this] {
        // The lambda captures nothing and takes what it needs as parameters. A coroutine copies
        // those into its frame, whereas captures would be gone with the closure once it is
        // destroyed.
        auto storeAndFlush = [](std::shared_ptr<AppDatabase> db, std::shared_ptr<Outbox> outbox,
                                DbDateTime now) -> QCoro::Task<> {
            auto store = [db, now](DbSession& s) {
                insertRow(s, db->messages,
                          messagesCompanionForInsert("m2", "dm:me:bob", "me", "hi", now, MessageStatus::pending));
                insertRow(s, db->outbox, outboxCompanionForInsert("m2", "dm:me:bob", "ORV2{}", now, now));
            };
            // The flush is asked for only after the transaction has ended, so m2 is in the queue
            // by then.
            co_await db->transaction(std::move(store));
            co_await outbox->flushOutbox();
        };
        spawn(storeAndFlush(store.db, outbox, DbDateTime::fromQDateTime(time.now())), QStringLiteral("test"));
    };
    // One for m1 and one for m2: the flush that was already running also counts the message added
    // while it planned.
    EXPECT_EQ(flush(), 2);
    EXPECT_EQ(transport->givenIds(), (QStringList{"m1", "m2"})) << "without waiting for a timer";
    EXPECT_TRUE(rows().empty());
}

TEST_F(OutboxFlush, WhileAvailableOneTimerWakesTheOutboxAtTheEarliestDueRow) {
    transport->available = true;
    queue("m1");
    queue("m2", 0, 30000);
    transport->failures = {{"m1", std::make_exception_ptr(TvkError(503))}};
    EXPECT_EQ(flush(), 0);
    EXPECT_EQ(time.pendingTimers(), 1);
    // The retry of m1 in 2000 comes before m2 in 30000, and one timer serves both.
    EXPECT_EQ(time.nextDueIn(), 2000);
    transport->failures.clear();
    time.advance(2000);
    // The timer's flush runs by itself with no task to await, so the test spins the event loop
    // until its effect shows.
    ASSERT_TRUE(spinUntil([&] { return !row("m1"); }));
    EXPECT_EQ(status("m1"), MessageStatus::sent);
    ASSERT_TRUE(spinUntil([&] { return time.pendingTimers() == 1; }));
    // 30000 less the 2000 already passed.
    EXPECT_EQ(time.nextDueIn(), 28000) << "next for m2";

    transport->available = false;
    time.advance(28000);
    // Gives a flush started by the timer the chance to run, so that the unchanged list below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(transport->givenIds(), (QStringList{"m1", "m1"})) << "the timer does not flush while unavailable";
    transport->failAll = std::make_exception_ptr(TransportUnavailable("offline"));
    EXPECT_EQ(flush(), 0);
    EXPECT_EQ(time.pendingTimers(), 0) << "the connected trigger takes over";
}

TEST_F(OutboxFlush, TheTimerWaitsForTheOldestRowOfAChatNotForARowBehindIt) {
    transport->available = true;
    queue("m1", 2000, 5000);
    queue("m2", 1000, 0);
    EXPECT_EQ(flush(), 0);
    // m2 is due already but waits behind m1. A timer set for m2 would wake the outbox at once with
    // nothing it may send.
    EXPECT_EQ(time.nextDueIn(), 5000);
    time.advance(5000);
    ASSERT_TRUE(spinUntil([&] { return rows().empty(); }));
    EXPECT_EQ(transport->givenIds(), (QStringList{"m1", "m2"}));
}

TEST_F(OutboxFlush, LocalTransportTakesEveryRowAtOnce) {
    auto local = std::make_shared<LocalTransport>();
    // A second outbox on the same store. The fixture's own is not flushed in this test, so the
    // rows are left to this one.
    auto localOutbox = Outbox::create(store.db, local, time, time);
    queue("m1", 2000);
    queue("m2", 1000);
    EXPECT_EQ(awaitTask(localOutbox->flushOutbox()), 2);
    EXPECT_EQ(local->sent().size(), 2);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(status("m2"), MessageStatus::sent);
    // With the queue empty there is nothing to wake up for.
    EXPECT_EQ(time.pendingTimers(), 0);
}

TEST(OutboxRetryDelay, DoublesFromTwoSecondsUpToFiveMinutes) {
    // Counts below 1 are treated like the first failure. The count of 1000 shows that the doubling
    // stops at the limit and does not overflow.
    const std::pair<qint64, qint64> cases[] = {{-3, 2000},  {0, 2000},   {1, 2000},    {2, 4000},
                                               {8, 256000}, {9, 300000}, {20, 300000}, {1000, 300000}};
    for (const auto& [attempts, ms] : cases) EXPECT_EQ(outboxRetryDelayMs(attempts), ms) << attempts;
}

}  // namespace

}  // namespace orvel::data
