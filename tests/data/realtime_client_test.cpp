/*
 * Drives the realtime client through a harness that supplies its sockets, clock, tokens and
 * repository, and checks which frames it writes and which sequence number it stores. The usual
 * path is a connect request, socket open, hello, welcome, and then deliveries that are applied,
 * stored and acknowledged. Tests script the server's side, let pending work run with settle or
 * spinUntil, and advance the harness clock to fire time-outs and reconnects. Gates hold a step
 * halfway so that the order of steps can be observed. A second fixture has frames read on worker
 * threads, and a last test checks how the realtime address is derived.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include "RealtimeHarness.h"

#include "data/net/BoundedJson.h"
#include "data/realtime/TvkUrl.h"

namespace orvel::data {
using namespace orvel::test;

namespace {

class RealtimeClient : public ::testing::Test {
protected:
    RealtimeHarness h;
    TvkClient& client() { return *h.client; }

    // Starts a connect and completes it with welcome; the connect future is returned.
    Watched<void> connect() {
        // The connect has to be requested first: openAndWelcome acts on the socket that this
        // request leads to.
        Watched<void> connecting(client().ensureTvkConnected());
        h.openAndWelcome();
        return connecting;
    }
};

TEST_F(RealtimeClient, HelloCarriesTokenDeviceVersionAndStoredSequenceAndIdsRunAcrossReconnects) {
    h.storedSeq = 41;
    Watched<void> connecting(client().ensureTvkConnected());
    settle();
    ASSERT_EQ(h.channels.size(), 1);
    EXPECT_EQ(h.lastLog().url, QUrl("wss://rt.example/tvk/v1"));
    EXPECT_EQ(h.lastLog().subprotocols, QStringList{"tvk.v1.json"});
    EXPECT_TRUE(h.lastLog().sent.empty()) << "nothing is written before the socket is ready";
    h.last().open();
    settle();
    ASSERT_EQ(h.lastLog().sent.size(), 1u);
    EXPECT_EQ(h.lastLog().sent[0].dump(),
              R"({"id":1,"hello":{"access_token":"token","device_id":"dev-1","app_version":"0.1.0","since_seq":41}})");
    EXPECT_FALSE(connecting.done());
    EXPECT_FALSE(client().connected());

    h.last().serverSend({{"welcome", {{"user_id", "u1"}}}});
    settle();
    EXPECT_TRUE(connecting.done());
    EXPECT_FALSE(connecting.failed());
    EXPECT_TRUE(client().connected());

    h.last().serverSend({{"ping", 7}});
    h.last().serverSend(RealtimeHarness::deliver(42, "m42"));
    settle();
    // The welcome itself causes this ack: 41 was stored before the connect and may not have
    // reached the server, so it takes id 2, ahead of the pong and of the ack for the new delivery.
    EXPECT_EQ(h.lastLog().sent[1].dump(), R"({"id":2,"ack":{"up_to_seq":41}})") << "what the hello named";
    EXPECT_EQ(h.lastLog().sent[2].dump(), R"({"id":3,"pong":{}})") << "ping answered even when not an object";
    EXPECT_EQ(h.lastLog().sent[3].dump(), R"({"id":4,"ack":{"up_to_seq":42}})");

    h.last().serverClose(1006);
    settle();
    EXPECT_FALSE(client().connected());
    // The clock moves exactly to the pending reconnect, whatever its delay is, so the test does
    // not depend on the back-off numbers.
    h.time.advance(h.time.nextDueIn());
    settle();
    ASSERT_EQ(h.channels.size(), 2);
    h.last().open();
    settle();
    ASSERT_EQ(h.lastLog().sent.size(), 1u);
    // The first socket used ids 1 to 4 for the hello, two acks and the pong, so the second hello
    // takes 5.
    EXPECT_EQ(h.lastLog().sent[0]["id"], 5) << "frame ids are not reset per connection";
    EXPECT_EQ(h.lastLog().sent[0]["hello"]["since_seq"], 42);
}

TEST_F(RealtimeClient, DeliveriesAreAppliedOneAtATimeThenStoredThenAcknowledged) {
    connect();
    // While a gate is set, the repository stays inside its apply until the gate is completed,
    // which leaves the later deliveries queued in the client.
    h.gate = Completer<void>();
    for (int seq = 1; seq <= 3; ++seq)
        h.last().serverSend(RealtimeHarness::deliver(seq, QStringLiteral("m%1").arg(seq)));
    settle();
    EXPECT_EQ(h.applying, 1);
    EXPECT_EQ(h.storedSeq, 0) << "nothing stored before the repository has applied it";
    EXPECT_EQ(h.lastLog().sentTypes(), QStringList{"hello"});
    // The gate is taken out of the harness before it is completed, so the deliveries after the
    // first find no gate and run through.
    auto gate = *std::exchange(h.gate, std::nullopt);
    gate.complete();
    settle();
    EXPECT_EQ(h.maxApplying, 1);
    ASSERT_EQ(h.delivered.size(), 3);
    EXPECT_EQ(h.delivered[2].clientMsgId, "m3");
    EXPECT_EQ(h.storedSeq, 3);
    EXPECT_EQ(h.lastLog().sentTypes(), (QStringList{"hello", "ack", "ack", "ack"}));
    EXPECT_EQ(h.lastLog().sent[3]["ack"]["up_to_seq"], 3);
}

// If m3 were applied after m2 failed, 3 would be stored and the next hello would name 3, so m2
// would be passed over for good. The client therefore gives up the connection and asks again from
// 1.
TEST_F(RealtimeClient, FailedApplyIsNeitherAcknowledgedNorSkipped) {
    connect();
    h.storedSeq = 0;
    // The failure is used up by the first try: m2 is applied normally when it is sent again on the
    // second connection.
    h.failNext = {QStringLiteral("m2")};
    for (int seq = 1; seq <= 3; ++seq)
        h.last().serverSend(RealtimeHarness::deliver(seq, QStringLiteral("m%1").arg(seq)));
    settle();
    ASSERT_EQ(h.delivered.size(), 1) << "nothing after the failed delivery is applied on this connection";
    EXPECT_EQ(h.storedSeq, 1);
    EXPECT_EQ(h.log(0).sentTypes(), (QStringList{"hello", "ack"}));
    EXPECT_EQ(h.log(0).closedWith, 1000) << "the connection is given up to fetch the rest again";
    EXPECT_FALSE(client().connected());

    h.time.advance(h.time.nextDueIn());
    h.openAndWelcome();
    ASSERT_EQ(h.channels.size(), 2);
    EXPECT_EQ(h.lastLog().sent[0]["hello"]["since_seq"], 1);
    h.last().serverSend(RealtimeHarness::deliver(2, "m2"));
    h.last().serverSend(RealtimeHarness::deliver(3, "m3"));
    settle();
    ASSERT_EQ(h.delivered.size(), 3);
    EXPECT_EQ(h.delivered[1].clientMsgId, "m2");
    EXPECT_EQ(h.storedSeq, 3);
    EXPECT_EQ(h.lastLog().sent.back()["ack"]["up_to_seq"], 3);
}

// Unlike a failed apply, an envelope that cannot be read does not end the connection. Sending it
// again would bring the same content, so the stored sequence moves past 5 and 6 and reaches 7 with
// m7.
TEST_F(RealtimeClient, UnreadableDeliveryIsDroppedWithoutStoppingLaterOnes) {
    connect();
    TvkJson bad = RealtimeHarness::deliver(5, "m5");
    bad["deliver"]["ciphertext"] = "not base64!";
    h.last().serverSend(bad);
    h.last().serverSend({{"deliver", {{"seq", 6}, {"ciphertext", "AA=="}}}});  // no sender
    h.last().serverSend(RealtimeHarness::deliver(7, "m7"));
    settle();
    ASSERT_EQ(h.delivered.size(), 1);
    EXPECT_EQ(h.delivered[0].clientMsgId, "m7");
    EXPECT_EQ(h.storedSeq, 7);
    EXPECT_TRUE(client().connected());
}

TEST_F(RealtimeClient, DeliveriesReceivedBeforeALossAreAppliedBeforeTheNextHello) {
    connect();
    h.gate = Completer<void>();
    h.last().serverSend(RealtimeHarness::deliver(1, "m1"));
    h.last().serverSend(RealtimeHarness::deliver(2, "m2"));
    settle();
    h.last().serverClose(std::nullopt);
    // The reconnect delay runs out while m1 is still held, so the unfinished apply is the one
    // thing that keeps the second socket from being opened.
    h.time.advance(h.time.nextDueIn());
    settle();
    EXPECT_EQ(h.channels.size(), 1) << "the next hello waits for the deliveries being applied";
    auto gate = *std::exchange(h.gate, std::nullopt);
    gate.complete();
    settle();
    ASSERT_EQ(h.channels.size(), 2);
    EXPECT_EQ(h.delivered.size(), 2);
    h.last().open();
    settle();
    // Had the hello gone out before the queue was worked off, it would have named 0 and asked for
    // m1 and m2 a second time.
    EXPECT_EQ(h.lastLog().sent[0]["hello"]["since_seq"], 2);
    EXPECT_EQ(h.log(0).sentTypes(), QStringList{"hello"}) << "no ack goes out for a lost connection";
    h.last().serverSend({{"welcome", {{"user_id", "u1"}}}});
    settle();
    ASSERT_EQ(h.lastLog().sentTypes(), (QStringList{"hello", "ack"})) << "the next connection acknowledges them";
    EXPECT_EQ(h.lastLog().sent[1]["ack"]["up_to_seq"], 2);
}

// The program ended after storing a sequence number and before its ack left: with nothing left to
// replay, only the next connection can tell the server, once, before anything else it writes.
TEST_F(RealtimeClient, AStoredSequenceWhoseAckNeverLeftIsAcknowledgedAtTheNextWelcome) {
    h.storedSeq = 300;
    connect();
    ASSERT_EQ(h.lastLog().sentTypes(), (QStringList{"hello", "ack"}));
    EXPECT_EQ(h.lastLog().sent[1]["ack"]["up_to_seq"], 300);
    h.last().serverSend(RealtimeHarness::deliver(301, "m301"));
    h.last().serverSend({{"welcome", {{"user_id", "u1"}}}});
    settle();
    EXPECT_EQ(h.lastLog().sentTypes(), (QStringList{"hello", "ack", "ack"})) << "a second welcome acknowledges nothing";
    EXPECT_EQ(h.lastLog().sent[2]["ack"]["up_to_seq"], 301);
}

// A backlog goes to the repository in runs that grow while each one is taken whole, up to the
// backlog's run size; a run the repository stops short makes the next one no larger than what it took.
TEST_F(RealtimeClient, ABacklogIsHandedInGrowingRunsAndARunStoppedShortShrinksTheNext) {
    h.batches = true;
    h.rebuild();
    connect();
    qint64 sent = 0;
    const auto sendNext = [&] {
        ++sent;
        h.last().serverSend(RealtimeHarness::deliver(sent, QStringLiteral("m%1").arg(sent)));
    };
    // The first delivery holds the repository while `n` more queue behind it.
    const auto backlog = [&](int n) {
        h.gate = Completer<void>();
        sendNext();
        // Settling here lets the first delivery go in as a run of its own before the others
        // arrive, which is why the expected runs begin with 1.
        settle();
        for (int i = 0; i < n; ++i) sendNext();
        std::exchange(h.gate, std::nullopt)->complete();
        // The stored number reaches the last one sent only after the whole backlog has been
        // applied, so it marks the end of the work.
        return spinUntil([&] { return h.storedSeq == sent; });
    };
    ASSERT_TRUE(backlog(5000));
    // After the single first delivery the runs double from 200 to 1600, which covers 3000 of the
    // 5000 queued. The last run gets the remaining 2000, less than the 3200 that one more doubling
    // would give.
    EXPECT_EQ(h.runs, (std::vector<size_t>{1, 200, 400, 800, 1600, 2000}));
    EXPECT_EQ(h.lastLog().sentTypes().count("ack"), 6) << "one ack per run";

    // Later it starts small again; a repository that takes at most 300 gets no run above 300 after one
    // it stopped short.
    h.runs.clear();
    h.takeAtMost = 300;
    ASSERT_TRUE(backlog(1500));
    // At least three runs are needed for the loop below to compare a run with the one before it
    // beyond the fixed start of 1 and kDeliveryBatch.
    ASSERT_GE(h.runs.size(), 3u);
    EXPECT_EQ(h.runs[1], kDeliveryBatch);
    for (size_t i = 1; i < h.runs.size(); ++i) {
        EXPECT_LE(h.runs[i], kBacklogBatch);
        // A run longer than 300 was stopped short by the repository, so the next may hold 300 at
        // most. A run of exactly 300 or less was taken whole and may be followed by a larger one.
        if (h.runs[i - 1] > h.takeAtMost) {
            EXPECT_LE(h.runs[i], h.takeAtMost) << "run " << i;
        }
    }
    // The count goes on across both backlogs: 5001 deliveries in the first and 1501 in the second
    // make 6502.
    ASSERT_EQ(h.delivered.size(), sent);
    for (qint64 seq = 1; seq <= sent; ++seq)
        ASSERT_EQ(h.delivered[seq - 1].clientMsgId, QStringLiteral("m%1").arg(seq)) << "each once, in order";
}

// The next run goes to the repository once the run before it is applied, before that run's sequence
// number is stored and acknowledged; when it fails, the run before it is still acknowledged on its
// connection, and nothing after it.
TEST_F(RealtimeClient, TheNextRunIsAppliedWhileTheAckBeforeItWaitsAndItsFailureStopsTheAcks) {
    h.batches = true;
    h.rebuild();
    connect();
    h.gate = Completer<void>();
    // This second gate holds the storing of the sequence number, apart from the applying that the
    // first gate holds, so the two steps can be seen to overlap.
    h.seqGate = Completer<void>();
    h.failNext = {QStringLiteral("m3")};
    h.last().serverSend(RealtimeHarness::deliver(1, "m1"));
    // Without this settle m1 could still be waiting when m2 to m4 arrive, and the expected split
    // into runs of 1 and 3 would not be certain.
    settle();
    for (int seq = 2; seq <= 4; ++seq)
        h.last().serverSend(RealtimeHarness::deliver(seq, QStringLiteral("m%1").arg(seq)));
    std::exchange(h.gate, std::nullopt)->complete();
    ASSERT_TRUE(spinUntil([&] { return h.runs.size() == 2; }));
    EXPECT_EQ(h.runs, (std::vector<size_t>{1, 3}));
    EXPECT_EQ(h.storedSeq, 0) << "the second run did not wait for the first one's sequence number";
    EXPECT_EQ(h.log(0).sentTypes(), QStringList{"hello"});

    std::exchange(h.seqGate, std::nullopt)->complete();
    // The second run applies m2 and then fails at m3, so 2 is stored as progress. The ack for 1
    // still goes out, but 2 is not acknowledged on this connection; as the earlier tests show, a
    // stored number is acknowledged after the next welcome.
    ASSERT_TRUE(spinUntil([&] { return h.storedSeq == 2; }));
    settle();
    ASSERT_EQ(h.log(0).sentTypes(), (QStringList{"hello", "ack"})) << "the first run's ack, then the connection ends";
    EXPECT_EQ(h.log(0).sent[1]["ack"]["up_to_seq"], 1);
    ASSERT_EQ(h.delivered.size(), 2);
    EXPECT_EQ(h.delivered[1].clientMsgId, QStringLiteral("m2"));
}

// While one run is applied the next is read ahead; it is handed over, with what was read of it, only
// after the run before it is acknowledged, and not at all when that run stopped short or failed: the
// deliveries after it are taken again in order, or fetched again after the reconnect.
TEST_F(RealtimeClient, TheNextRunIsReadWhileOneIsAppliedAndHandedOnlyAfterThatOneIsAcknowledged) {
    const struct {
        const char* name;
        // The most the repository takes of one run before it stops short; the largest size_t
        // stands for no limit.
        size_t takeAtMost;
        QString failing;
        qint64 applied;          // how far the deliveries are applied in the end
        const char* thirdAhead;  // what the third run handed over came with
    } cases[] = {
        {"taken whole", std::numeric_limits<size_t>::max(), {}, 601, "m202+400"},
        {"stopped short", 50, {}, 601, ""},
        {"failed", std::numeric_limits<size_t>::max(), QStringLiteral("m150"), 149, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each row, so that runs, marks and stored numbers start from nothing.
        RealtimeHarness local;
        local.batches = true;
        local.readAhead = true;
        local.rebuild();
        Watched<void> connecting(local.client->ensureTvkConnected());
        local.openAndWelcome();
        // The first delivery holds the handler while 600 more queue behind it.
        local.gate = Completer<void>();
        local.last().serverSend(RealtimeHarness::deliver(1, "m1"));
        settle();
        for (int seq = 2; seq <= 601; ++seq)
            local.last().serverSend(RealtimeHarness::deliver(seq, QStringLiteral("m%1").arg(seq)));
        settle();
        // The limit and the failure are set while the first run is still held, so they are in
        // place before the second run is handed over.
        local.takeAtMost = c.takeAtMost;
        if (!c.failing.isEmpty()) local.failNext.insert(c.failing);
        // The second run is held in turn: the one after it is read meanwhile, and waits.
        std::exchange(local.gate, Completer<void>())->complete();
        settle();
        EXPECT_EQ(local.runs, (std::vector<size_t>{1, 200}));
        // A mark names the first message of a run and its length. The first run took m1 and the
        // held one covers m2 to m201, so the run read ahead starts at m202 and holds the remaining
        // 400.
        EXPECT_EQ(local.readAheads, QStringList{"m202+400"});
        EXPECT_EQ(local.lastLog().sentTypes().count("ack"), 1) << "the held run is not acknowledged";
        EXPECT_EQ(local.storedSeq, 1);

        std::exchange(local.gate, std::nullopt)->complete();
        // In the failing row the second run starts at m2 and gets as far as m149 before m150
        // fails, so waiting for 601 there would not end; the row gives 149.
        ASSERT_TRUE(spinUntil([&] { return local.storedSeq == c.applied; }));
        settle();
        ASSERT_EQ(local.delivered.size(), c.applied);
        for (qint64 seq = 1; seq <= c.applied; ++seq)
            ASSERT_EQ(local.delivered[seq - 1].clientMsgId, QStringLiteral("m%1").arg(seq)) << "each once, in order";
        // What a run came with was read of that very run.
        ASSERT_EQ(local.handedAhead.size(), qsizetype(local.runs.size()));
        qint64 first = 1;
        for (size_t i = 0; i < local.runs.size(); ++i) {
            // An empty mark means the run was handed over without anything read ahead, which is
            // allowed. A mark that is present has to fit the run's real start and length.
            const QString mark = local.handedAhead[qsizetype(i)];
            if (!mark.isEmpty()) {
                EXPECT_EQ(mark, QStringLiteral("m%1+%2").arg(first).arg(local.runs[i])) << "run " << i;
            }
            // Only what the repository took moves the start of the next run. With a limit of 50,
            // the run of 200 that starts at m2 is followed by one that starts at m52, so what was
            // read ahead for m202 no longer fits and must not be handed over.
            first += qint64(std::min(local.runs[i], c.takeAtMost));
        }
        // A null pointer marks the row in which no third run takes place, while an empty string
        // means that the third run comes without a reading made ahead.
        if (c.thirdAhead) {
            ASSERT_GE(local.runs.size(), 3u);
            EXPECT_EQ(local.handedAhead[2], c.thirdAhead) << "read ahead after a run taken whole, else read again";
        } else {
            EXPECT_EQ(local.runs.size(), 2u) << "nothing after the failure is handed over";
            EXPECT_EQ(local.lastLog().sentTypes().count("ack"), 1) << "nor acknowledged";
            // The failed run has cost the connection, so the pending timer is the reconnect; the
            // hello on the new socket then shows where fetching resumes.
            local.time.advance(local.time.nextDueIn());
            settle();
            local.last().open();
            settle();
            EXPECT_EQ(local.lastLog().sent[0]["hello"]["since_seq"], 149) << "fetched again from the failure";
        }
    }
}

// The delay starts at 500 ms, doubles with each failure and stops growing at 30000. The random
// value then scales it: 0 gives a factor of 0.7, 0.5 leaves it unchanged and a value just below 1
// gives about 1.3. The cap applies before the factor, so the longest delays are 21000, 30000 and
// 39000 and not 30000 in each row.
TEST_F(RealtimeClient, BackOffDoublesFromHalfASecondUpToThirtyWithThePinnedFactorAndWelcomeResetsIt) {
    struct Case {
        double random;
        std::vector<qint64> delays;
    };
    const std::vector<Case> cases = {
        {0.0, {350, 700, 1400, 2800, 5600, 11200, 21000, 21000, 21000, 21000, 21000, 21000}},
        {0.5, {500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000, 30000, 30000}},
        {0.999999, {650, 1300, 2600, 5200, 10400, 20800, 39000, 39000, 39000, 39000, 39000, 39000}},
    };
    for (const Case& c : cases) {
        RealtimeHarness local;
        local.random = c.random;
        Watched<void> connecting(local.client->ensureTvkConnected());
        settle();
        std::vector<qint64> seen;
        for (size_t i = 0; i < c.delays.size(); ++i) {
            local.last().failToOpen();
            settle();
            seen.push_back(local.time.nextDueIn());
            // A failed attempt must leave just the reconnect timer behind; a leftover time-out
            // from the attempt would show up here as a second one.
            EXPECT_EQ(local.time.pendingTimers(), 1);
            local.time.advance(local.time.nextDueIn());
            settle();
        }
        EXPECT_EQ(seen, c.delays) << "random " << c.random;
        EXPECT_TRUE(connecting.failed()) << "the first failure fails the pending connect";
        // Twelve failures leave the counter at 10, so it stops rising there. The delay is not
        // affected, since it has been at its cap from the seventh failure on.
        EXPECT_EQ(local.client->attempt(), 10);

        local.openAndWelcome();
        EXPECT_EQ(local.client->attempt(), 0);
        // After the welcome a new loss starts from the shortest delay again, even though the delay
        // before it had reached the cap.
        local.last().serverClose(1001);
        settle();
        EXPECT_EQ(local.time.nextDueIn(), c.delays[0]);
    }
}

TEST_F(RealtimeClient, ErrorAndDisconnectOfOneSocketCountAsOneLoss) {
    connect();
    h.last().socketError();
    h.last().serverClose(std::nullopt);
    settle();
    // Counting the error and the close separately would raise the attempt to 2, lengthen the
    // back-off and could leave a second reconnect timer.
    EXPECT_EQ(client().attempt(), 1);
    EXPECT_EQ(h.time.pendingTimers(), 1);
    h.time.advance(h.time.nextDueIn());
    settle();
    EXPECT_EQ(h.channels.size(), 2);
}

TEST_F(RealtimeClient, CloseCode4001RefreshesTheTokenAnd4003StopsUntilAskedAgain) {
    connect();
    h.last().serverClose(4001);
    h.time.advance(h.time.nextDueIn());
    h.openAndWelcome();
    // There is one entry for each token the client asked for, and true means that a refreshed
    // token was demanded. The first connect takes the token at hand, the one after 4001 does not.
    EXPECT_EQ(h.tokenRequests, (QList<bool>{false, true}));
    EXPECT_EQ(h.lastLog().sent[0]["hello"]["access_token"], "fresh-token");

    Watched<void> again(client().ensureTvkConnected());
    settle();
    EXPECT_TRUE(again.done()) << "already connected";

    h.last().serverClose(4003);
    settle();
    EXPECT_EQ(h.time.pendingTimers(), 0);
    // Two minutes is well beyond the longest back-off of 39000 ms, so a reconnect that was merely
    // delayed would show.
    h.time.advance(120000);
    settle();
    EXPECT_EQ(h.channels.size(), 2) << "no reconnect after 4003";

    // Asking again lifts the stop that 4003 caused: a third socket opens, and when that one is
    // refused too, the caller gets the close code as an error.
    Watched<void> refused(client().ensureTvkConnected());
    settle();
    ASSERT_EQ(h.channels.size(), 3);
    h.last().open();
    settle();
    h.last().serverClose(4003);
    settle();
    // The failure is asserted first because the checks in the catch block would be skipped without
    // notice if get() returned normally.
    ASSERT_TRUE(refused.failed());
    try {
        refused.get();
    } catch (const TvkError& e) {
        EXPECT_EQ(e.code(), 4003);
        EXPECT_STREQ(e.what(), "TvkError(4003)");
    }
}

// The socket error can be reported ahead of the close code. If the client ended the connection on
// the error alone, the 4001 would be lost and the next hello would carry the rejected token again.
TEST_F(RealtimeClient, The4001RefreshesAtOnceEvenWhenTheSocketErrorComesFirst) {
    struct Case {
        const char* name;
        bool errorFirst;
    };
    for (const Case c : {Case{"close frame alone", false}, Case{"socket error, then the close frame", true}}) {
        RealtimeHarness local;
        Watched<void> connecting(local.client->ensureTvkConnected());
        local.openAndWelcome();
        if (c.errorFirst) {
            local.last().socketError();
            settle();
            EXPECT_TRUE(local.client->connected()) << c.name << ": the close code is still awaited";
        }
        local.last().serverClose(4001);
        settle();
        EXPECT_EQ(local.time.nextDueIn(), 0) << c.name << ": the first 4001 reconnects at once";
        // A delay of zero still goes through a timer, so the clock has to be advanced by 0 for the
        // reconnect to take place.
        local.time.advance(0);
        local.last().open();
        settle();
        EXPECT_EQ(local.tokenRequests, (QList<bool>{false, true})) << c.name;
        EXPECT_EQ(local.lastLog().sent[0]["hello"]["access_token"], "fresh-token") << c.name;

        // A 4001 again before any welcome: the refreshed token did not help either; back-off as usual.
        local.last().serverClose(4001);
        settle();
        // The immediate retry is granted once between two welcomes; a server that keeps refusing
        // the token would otherwise be called in a tight loop.
        EXPECT_EQ(local.time.nextDueIn(), 500) << c.name;
        local.time.advance(500);
        local.openAndWelcome();
        // The second 4001 loses the immediate retry but still leads to a demand for a refreshed
        // token.
        EXPECT_EQ(local.tokenRequests, (QList<bool>{false, true, true})) << c.name;
    }
}

TEST_F(RealtimeClient, ASocketErrorWithoutACloseFrameEndsTheConnectionAfterAShortWait) {
    connect();
    h.last().socketError();
    settle();
    EXPECT_TRUE(client().connected());
    // The client waits for a close code that may still follow the error. By 2000 ms the wait is
    // over: the client closes the socket itself with 1000 and counts one loss.
    h.time.advance(2000);
    settle();
    EXPECT_FALSE(client().connected());
    EXPECT_EQ(h.log(0).closedWith, 1000);
    EXPECT_EQ(client().attempt(), 1);
    h.time.advance(h.time.nextDueIn());
    h.openAndWelcome();
    EXPECT_EQ(h.tokenRequests, (QList<bool>{false, false})) << "no forced refresh without 4001";
}

// The user is told once the server stays out of reach: after the second failed attempt in a row.
TEST_F(RealtimeClient, TwoFailedAttemptsInARowMakeTheServerUnreachableUntilWelcome) {
    QList<bool> told;
    // Every change is recorded in order, so telling the same state twice would show as an extra
    // entry.
    QObject::connect(h.client.get(), &TvkClient::unreachableChanged, [&](bool on) { told << on; });
    Watched<void> connecting(client().ensureTvkConnected());
    settle();
    h.last().failToOpen();
    settle();
    EXPECT_FALSE(client().unreachable()) << "one failure may be a blip";
    h.time.advance(h.time.nextDueIn());
    settle();
    h.last().failToOpen();
    settle();
    EXPECT_TRUE(client().unreachable());
    h.time.advance(h.time.nextDueIn());
    h.openAndWelcome();
    EXPECT_FALSE(client().unreachable());
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

TEST_F(RealtimeClient, OwnCloseUses1000AndStopsReconnecting) {
    connect();
    Watched<void> closing(client().closeTvkClient());
    settle();
    EXPECT_TRUE(closing.done());
    EXPECT_EQ(h.log(0).closedWith, 1000);
    EXPECT_FALSE(client().connected());
    // A minute is longer than the longest back-off, so a reconnect that was still planned would
    // have fired by now.
    h.time.advance(60000);
    settle();
    EXPECT_EQ(h.channels.size(), 1);
    EXPECT_EQ(h.time.pendingTimers(), 0);

    connect();
    EXPECT_EQ(h.channels.size(), 2) << "ensureTvkConnected lifts the close";
    EXPECT_TRUE(client().connected());
}

// Both requests are made before the socket opens, so the second has to join the attempt in
// progress, and the one welcome completes both futures.
TEST_F(RealtimeClient, ConnectAskedTwiceWhileOpeningOpensOneSocket) {
    Watched<void> first(client().ensureTvkConnected());
    Watched<void> second(client().ensureTvkConnected());
    h.openAndWelcome();
    EXPECT_EQ(h.channels.size(), 1);
    EXPECT_TRUE(first.done() && second.done());
    EXPECT_FALSE(first.failed() || second.failed());
}

TEST_F(RealtimeClient, NoWelcomeWithinFifteenSecondsReconnects) {
    Watched<void> connecting(client().ensureTvkConnected());
    settle();
    h.last().open();
    settle();
    // The clock stops one millisecond short and then takes the last step, which pins the limit at
    // exactly 15000 ms after the open.
    h.time.advance(14999);
    settle();
    EXPECT_FALSE(h.log(0).closedWith);
    h.time.advance(1);
    settle();
    EXPECT_EQ(h.log(0).closedWith, 1000);
    EXPECT_TRUE(connecting.failed());
    // The missing welcome counts as an ordinary loss, so the reconnect waits for the first
    // back-off step.
    EXPECT_EQ(h.time.nextDueIn(), 500);
}

TEST_F(RealtimeClient, MalformedFramesKeepTheConnection) {
    connect();
    // The texts cover input that is not JSON, JSON that is not an object, known frames with a body
    // of the wrong type, an unknown frame, and an error and an ack that refer to nothing the
    // client sent.
    for (const char* text : {"not json", "[1,2]", "42", R"({"welcome":3})", R"({"deliver":[]})", R"({"other":{}})",
                             R"({"error":{"ref_frame_id":99,"code":1}})", R"({"send_ack":{"client_msg_id":"none"}})"})
        h.last().serverSendRaw(QString::fromLatin1(text));
    emit h.last().binaryReceived(QByteArray("\x01\x02"));
    settle();
    EXPECT_TRUE(client().connected());
    // The lone hello shows that none of these frames was answered, and also that a welcome brings
    // no ack while the stored sequence is 0.
    EXPECT_EQ(h.lastLog().sentTypes(), QStringList{"hello"});
}

// A send_ack is matched to its send by client_msg_id, so a test gives each open send an id of its
// own.
TvkJson sendBody(const char* id) { return {{"client_msg_id", id}, {"conversation_id", "dm:u1:bob"}}; }

TEST_F(RealtimeClient, SendIsPairedWithItsAckOrItsError) {
    // Without a connection the send fails at once and is not kept for later: the frames checked
    // below hold no trace of x.
    Watched<SendAck> offline(client().sendAndAwaitAck(sendBody("x")));
    settle();
    ASSERT_TRUE(offline.failed());
    EXPECT_THROW(offline.get(), TransportUnavailable);

    connect();
    Watched<SendAck> acked(client().sendAndAwaitAck(sendBody("a")));
    Watched<SendAck> refused(client().sendAndAwaitAck(sendBody("b")));
    settle();
    ASSERT_EQ(h.lastLog().sent.size(), 3u);
    EXPECT_EQ(h.lastLog().sent[1].dump(), R"({"id":2,"send":{"client_msg_id":"a","conversation_id":"dm:u1:bob"}})");
    h.last().serverSend(
        {{"send_ack",
          {{"client_msg_id", "a"},
           {"accepted", {"d1"}},
           {"missing_devices", {"d2", {{"device_id", "d3"}, {"user_id", "bob"}}, 5, {{"user_id", "x"}}}},
           {"stale_devices", {"s1", 2}}}}});
    // An error frame names the frame and not the message. The hello was 1, a went out as 2 and b
    // as 3, so this one fails b while a is settled by the send_ack before it.
    h.last().serverSend({{"error", {{"ref_frame_id", 3}, {"code", 429}, {"retry_ms", 1500}}}});
    settle();
    SendAck ack = acked.get();
    // A missing device may come as a plain string, which leaves the user empty, or as an object
    // with both ids. The number 5, the object without a device_id and the number in stale_devices
    // are left out, and the rest of the ack still counts.
    EXPECT_EQ(ack.missingDevices, (QList<DeviceAddress>{{"d2", ""}, {"d3", "bob"}}));
    EXPECT_EQ(ack.staleDevices, QStringList{"s1"});
    try {
        refused.get();
        FAIL() << "error frame must fail the send";
    } catch (const TvkError& e) {
        EXPECT_EQ(e.code(), 429);
        EXPECT_EQ(e.retryMs(), 1500);
    }
}

TEST_F(RealtimeClient, LateAckAfterTheTimeOutIsIgnoredAndALostConnectionFailsOpenSends) {
    connect();
    Watched<SendAck> slow(client().sendAndAwaitAck(sendBody("slow")));
    settle();
    // The limit for an answer is pinned at 10000 ms: still open at 9999, failed one millisecond
    // later.
    h.time.advance(9999);
    settle();
    EXPECT_FALSE(slow.done());
    h.time.advance(1);
    settle();
    ASSERT_TRUE(slow.failed());
    try {
        slow.get();
    } catch (const TransportUnavailable& e) {
        EXPECT_EQ(e.reason(), "timeout");
    }
    // The send is no longer waiting when its ack arrives, so the frame has nothing to settle and
    // must not upset the connection.
    h.last().serverSend({{"send_ack", {{"client_msg_id", "slow"}}}});
    settle();
    EXPECT_TRUE(client().connected());

    Watched<SendAck> open(client().sendAndAwaitAck(sendBody("open")));
    settle();
    h.last().serverClose(1006);
    settle();
    ASSERT_TRUE(open.failed());
    try {
        open.get();
    } catch (const TransportUnavailable& e) {
        // The reason tells the two failures apart: closed for a connection lost while waiting,
        // timeout for an answer that did not come.
        EXPECT_EQ(e.reason(), "closed");
    }
}

TEST_F(RealtimeClient, TwoSendTimeOutsInARowReconnectButAnAnswerBetweenThemDoesNot) {
    connect();
    Watched<SendAck> one(client().sendAndAwaitAck(sendBody("1")));
    settle();
    h.time.advance(10000);
    settle();
    Watched<SendAck> answered(client().sendAndAwaitAck(sendBody("2")));
    settle();
    // This answer starts the count of time-outs anew. The send of 3 is therefore the first in a
    // row to time out, and only 4 is the second, which ends the connection.
    h.last().serverSend({{"send_ack", {{"client_msg_id", "2"}}}});
    settle();
    Watched<SendAck> three(client().sendAndAwaitAck(sendBody("3")));
    settle();
    h.time.advance(10000);
    settle();
    EXPECT_TRUE(client().connected()) << "timeouts separated by an answer";
    Watched<SendAck> four(client().sendAndAwaitAck(sendBody("4")));
    settle();
    h.time.advance(10000);
    settle();
    EXPECT_FALSE(client().connected());
    EXPECT_EQ(h.log(0).closedWith, 1000);
    h.time.advance(h.time.nextDueIn());
    settle();
    EXPECT_EQ(h.channels.size(), 2);
}

// Reads envelopes on the client's frame reader, recording which in order; holds there while closed.
class RecordingDecoder final : public EnvelopeDecoder {
public:
    // Keeps the id of the envelope it was made from, so a test can tell whether a reading ended up
    // with the right envelope.
    struct Mark final : DecodedEnvelope {
        QString id;
    };
    std::shared_ptr<const DecodedEnvelope> decode(const DeliveredEnvelope& envelope) const override {
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex while it sleeps, so release() can get in. The condition is
        // tested again on each wake-up, and a decode that arrives while nothing is held passes
        // straight through.
        opened_.wait(lock, [this] { return !held_; });
        // The id is noted only after the wait, so an envelope that is still held back does not
        // appear in seen().
        seen_ << envelope.clientMsgId;
        auto mark = std::make_shared<Mark>();
        mark->id = envelope.clientMsgId;
        return mark;
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            // The flag changes under the mutex, so a decode cannot test the old value and then
            // sleep through the notification. The lock ends before notify_all, which lets the
            // woken threads take the mutex without waiting for this one.
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        opened_.notify_all();
    }
    // Returns a copy made under the lock, since workers may still be adding to the list while the
    // test reads it.
    QStringList seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    // These are mutable because decode is const in the interface and yet has to lock, wait and
    // record.
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    mutable QStringList seen_;
    bool held_ = false;
};

// Frames read on the worker thread, as the program reads them.
class RealtimeFramesOnWorker : public ::testing::Test {
protected:
    RealtimeFramesOnWorker() {
        h.frameReading = FrameReader::Where::worker;
        h.batches = true;
        h.decoder = decoder;
        h.rebuild();
    }
    TvkClient& client() { return *h.client; }
    // The welcome is read on a worker thread too, so settling once need not be enough and the end
    // of the connect is waited for.
    void connect() {
        Watched<void> connecting(client().ensureTvkConnected());
        settle();
        h.last().open();
        settle();
        h.last().serverSend({{"welcome", {{"user_id", "u1"}}}});
        ASSERT_TRUE(spinUntil([&] { return connecting.done(); }));
    }
    // Looks at the latest socket alone and gives the number of its last ack in sending order, or 0
    // when it has written none.
    qint64 lastAck() {
        qint64 last = 0;
        for (const TvkJson& frame : h.lastLog().sent)
            if (frame.contains("ack")) last = frame["ack"]["up_to_seq"].get<qint64>();
        return last;
    }

    // The fixture keeps its own pointer beside the one given to the harness, so tests can hold,
    // release and inspect the decoder while the client uses it.
    std::shared_ptr<RecordingDecoder> decoder = std::make_shared<RecordingDecoder>();
    RealtimeHarness h;
};

TEST_F(RealtimeFramesOnWorker, DeliveriesComeBackInOrderWithTheirOwnReadingAndAFailedRunStopsTheAcks) {
    connect();
    h.takeAtMost = 3;  // every run stops short
    h.failNext = {"m8"};
    for (int seq = 1; seq <= 12; ++seq) {
        h.last().serverSend(RealtimeHarness::deliver(seq, QStringLiteral("m%1").arg(seq)));
        // The ping in the middle of the deliveries checks that a frame of another kind passes
        // through the same reading without being lost or answered twice.
        if (seq == 5) h.last().serverSend({{"ping", 1}});
    }
    ASSERT_TRUE(spinUntil([&] { return h.log(0).closedWith.has_value(); }));
    drainEvents();
    QStringList applied;
    for (const DeliveredEnvelope& envelope : h.delivered) {
        applied << envelope.clientMsgId;
        // The cast gives null both when an envelope came back without a reading and when the
        // reading is not the one this decoder made.
        const auto* mark = dynamic_cast<const RecordingDecoder::Mark*>(envelope.decoded.get());
        ASSERT_TRUE(mark) << envelope.clientMsgId.toStdString();
        EXPECT_EQ(mark->id, envelope.clientMsgId) << "each envelope keeps its own reading";
    }
    EXPECT_EQ(applied, (QStringList{"m1", "m2", "m3", "m4", "m5", "m6", "m7"}));
    // Read by several workers, in any order, and handed back in the order they came; the frames after
    // the failed one may still be in a worker's hands when the connection is given up.
    ASSERT_TRUE(spinUntil([&] { return decoder->seen().size() >= 12; }));
    const QStringList seen = decoder->seen();
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()),
              (QSet<QString>{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11", "m12"}));
    // The runs before the failure were stopped short and taken up again. m7 is the last message
    // before the failing m8, so 7 is both the last number stored and the last acknowledged.
    EXPECT_EQ(h.storedSeq, 7);
    EXPECT_EQ(lastAck(), 7) << "nothing past the failed delivery is acknowledged";
    EXPECT_EQ(h.lastLog().sentTypes().count("pong"), 1);
    EXPECT_EQ(h.log(0).closedWith, 1000) << "the rest is fetched again on a new connection";
}

TEST_F(RealtimeFramesOnWorker, ACloseWaitsForTheFramesBeforeItAndTheNextHelloCoversThem) {
    connect();
    // With the decoder held, the three deliveries stay on the worker side, so the close that
    // follows finds unfinished frames ahead of it.
    decoder->hold();
    for (int seq = 1; seq <= 3; ++seq)
        h.last().serverSend(RealtimeHarness::deliver(seq, QStringLiteral("m%1").arg(seq)));
    h.last().serverClose(std::nullopt);
    drainEvents();
    EXPECT_TRUE(client().connected()) << "the close is handled after the frames that came before it";
    EXPECT_TRUE(h.delivered.isEmpty());
    decoder->release();
    ASSERT_TRUE(spinUntil([&] { return h.delivered.size() == 3 && !client().connected(); }));
    ASSERT_TRUE(advanceWhenQuiet(
        h.time, [&] { return h.channels.size() == 2; }, 5000));
    h.last().open();
    ASSERT_TRUE(spinUntil([&] { return !h.lastLog().sent.empty(); }));
    // Handling the close first would have let the hello name 0 and ask for the three deliveries
    // again.
    EXPECT_EQ(h.lastLog().sent[0]["hello"]["since_seq"], 3);
}

TEST_F(RealtimeFramesOnWorker, AnOversizedOrTooDeepFrameIsRefusedBeforeItsEnvelopeIsRead) {
    connect();
    TvkJson oversized = RealtimeHarness::deliver(1, "m1");
    // The ciphertext alone has the full permitted length, so the JSON around it puts the frame
    // over the limit.
    oversized["deliver"]["ciphertext"] = std::string(size_t(kMaxFrameLength), 'A');
    h.last().serverSend(oversized);
    TvkJson deep = RealtimeHarness::deliver(2, "m2");
    TvkJson nested = TvkJson::array();
    // Each turn wraps the value in one more array, which makes this part deeper than kMaxJsonDepth
    // by itself, before the levels of the frame around it are counted.
    for (int i = 0; i < kMaxJsonDepth + 1; ++i) nested = TvkJson::array({nested});
    deep["deliver"]["extra"] = nested;
    h.last().serverSend(deep);
    h.last().serverSend(RealtimeHarness::deliver(3, "m3"));
    // The refused frames carried 1 and 2. Reaching 3 shows that they neither block the later
    // delivery nor end the connection.
    ASSERT_TRUE(spinUntil([&] { return h.storedSeq == 3; }));
    EXPECT_EQ(decoder->seen(), QStringList{"m3"});
    ASSERT_EQ(h.delivered.size(), 1);
    EXPECT_EQ(h.delivered[0].clientMsgId, "m3");
    EXPECT_TRUE(client().connected());
}

// A configured realtime address is used unchanged, and without either address there is no result.
// Otherwise the API address supplies the host, https becomes wss and http becomes ws, and the path
// is replaced, so /base/ is gone from the result. Port 8081 becomes 8082, while 9000 stays and a
// missing port stays missing.
TEST(RealtimeUrl, DerivedFromTheApiBaseOrTakenAsConfigured) {
    struct Case {
        std::optional<QUrl> realtime;
        std::optional<QUrl> api;
        std::optional<QUrl> expected;
    };
    const Case cases[] = {
        {std::nullopt, QUrl("https://api.orvel.test:8081/"), QUrl("wss://api.orvel.test:8082/tvk/v1")},
        {std::nullopt, QUrl("http://api.orvel.test/"), QUrl("ws://api.orvel.test/tvk/v1")},
        {std::nullopt, QUrl("https://api.orvel.test:9000/base/"), QUrl("wss://api.orvel.test:9000/tvk/v1")},
        {QUrl("wss://rt.orvel.test/x"), QUrl("https://api.orvel.test/"), QUrl("wss://rt.orvel.test/x")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tvkUrl(c.realtime, c.api), c.expected) << c.api.value_or(QUrl()).toString().toStdString();
}

}  // namespace

}  // namespace orvel::data
