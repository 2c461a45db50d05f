/*
 * Runs a client against a test WebSocket server and checks that deliveries are stored,
 * acknowledged and applied once, through closes, oversized frames and cut connections. Two tests
 * play a fixed script of server frames; the other two let the server relay from its own log. The
 * position a client has stored goes out as since_seq in its next hello, and that is where the
 * server resumes. The tests spin the event loop until a condition holds before they read what
 * client and server recorded. Reconnect timers on fake time fire only when a test advances the
 * clock.
 */
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>

#include "RealtimeHarness.h"

namespace orvel::data {
using namespace orvel::test;

namespace {

// The first connection of the backend whose hello named `deviceId`, counting from `from`.
int connectionOf(TestWssServer& wss, const QString& deviceId, int from = 0) {
    // Walks back from the newest connection, so a device that has connected several times yields
    // its latest index.
    for (int i = wss.connectionCount() - 1; i >= from; --i)
        if (wss.connection(i).deviceId == deviceId) return i;
    // The burst test compares this with lastCut, which starts at -1 too, so a device without a
    // connection is never taken for a fresh one.
    return -1;
}

// Runs the event loop until `done`, failing only once `progress` has stood still for `stallMs`: a long
// burst on a loaded machine takes what it takes, a burst that lost a message stops moving.
bool spinWhileProgressing(const std::function<bool()>& done, const std::function<qint64()>& progress, int stallMs) {
    // Progress is compared for change, not growth, so the callback only has to return a different
    // number whenever something moved.
    qint64 last = progress();
    QElapsedTimer still;
    still.start();
    bool stalled = false;
    spinUntil(
        [&] {
            // Completion is tested before the stall, so work that finishes just as the limit
            // passes still counts as success.
            if (done()) return true;
            const qint64 now = progress();
            if (now != last) {
                last = now;
                still.restart();
            }
            stalled = still.elapsed() > stallMs;
            return stalled;
        },
        std::numeric_limits<int>::max());
    // The spin ends either by completion or by a stall. Its own limit is the largest int, which
    // leaves the stall check to end a stuck run.
    return !stalled;
}

TEST(RealtimeSocket, HelloDeliverAckPingAndCloseCodesOverTls) {
    TestBackend backend;
    FakeTime time;
    // The script is played in order: each expect holds back the steps after it until the client
    // has sent that frame. The ping therefore follows the ack, and the close follows the pong.
    backend.wss().pushScript({ws::expect("hello"), ws::welcome("u1"),
                              ws::deliver({{"seq", 5},
                                           {"from", {{"user_id", "bob"}, {"device_id", "b1"}}},
                                           {"conversation_id", "dm:bob:u1"},
                                           {"ciphertext", "T1JWMnt9"}}),
                              ws::expect("ack"), ws::ping(), ws::expect("pong"), ws::close(4003)});
    RealClient rt(backend, "tok", "dev-1", time);
    Watched<void> connecting(rt.client->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return connecting.done(); }));
    EXPECT_FALSE(connecting.failed());
    // The client is connected once welcomed, so this waits for the scripted close. By then the
    // server has recorded the whole exchange.
    ASSERT_TRUE(spinUntil([&] { return !rt.client->connected(); }));
    const WsConnectionRecord& record = backend.wss().connection(0);
    EXPECT_EQ(record.subprotocol, "tvk.v1.json");
    EXPECT_EQ(record.path, "/tvk/v1");
    ASSERT_EQ(record.received.size(), 3);
    // Comparing the dumped text pins the field order and the running id as well as the values:
    // hello, ack and pong carry ids 1, 2 and 3.
    EXPECT_EQ(record.received[0].dump(),
              R"({"id":1,"hello":{"access_token":"tok","device_id":"dev-1","app_version":"0.1.0","since_seq":0}})");
    EXPECT_EQ(record.received[1].dump(), R"({"id":2,"ack":{"up_to_seq":5}})");
    EXPECT_EQ(record.received[2].dump(), R"({"id":3,"pong":{}})");
    EXPECT_EQ(rt.applied, QStringList{"seq-5"});
    EXPECT_EQ(rt.storedSeq, 5);
    EXPECT_EQ(time.pendingTimers(), 0) << "4003: no reconnect";

    // After 4003 nothing reconnects by itself, but an explicit call still opens a second
    // connection.
    Watched<void> again(rt.client->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return again.done(); }));
    // The position stored on the first connection is carried over, so the server need not replay
    // delivery 5.
    EXPECT_EQ(backend.wss().connection(1).received[0]["hello"]["since_seq"], 5);
    awaitTask(rt.client->closeTvkClient());
    // The close reaches the server through the event loop, so its code has to be awaited before it
    // is compared with 1000, the normal closure code.
    ASSERT_TRUE(spinUntil([&] { return backend.wss().connection(1).closeCode.has_value(); }));
    EXPECT_EQ(backend.wss().connection(1).closeCode, 1000);
}

TEST(RealtimeSocket, AnOversizedFrameIsRefusedStoredNowhereAndTheNextDeliveryAcknowledgesPastIt) {
    TestBackend backend;
    FakeTime time;
    // The deliveries differ only in sequence number and ciphertext, so size alone decides which of
    // them are refused.
    const auto deliver = [](int seq, std::string ciphertext) {
        return ws::deliver({{"seq", seq},
                            {"from", {{"user_id", "bob"}, {"device_id", "b1"}}},
                            {"conversation_id", "dm:bob:u1"},
                            {"ciphertext", std::move(ciphertext)}});
    };
    // 2 MiB and 10 MiB frames, then a message of the ordinary size.
    backend.wss().pushScript({ws::expect("hello"), ws::welcome("u1"), deliver(5, std::string(2 * 1024 * 1024, 'A')),
                              deliver(6, std::string(10 * 1024 * 1024, 'A')), deliver(7, "T1JWMnt9"),
                              ws::expect("ack")});
    RealClient rt(backend, "tok", "dev-1", time);
    Watched<void> connecting(rt.client->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return connecting.done(); }));
    // More than 12 MiB has to pass through TLS first, hence the longer limit.
    ASSERT_TRUE(spinUntil([&] { return rt.storedSeq == 7; }, 30000));
    EXPECT_EQ(rt.applied, QStringList{"seq-7"}) << "nothing of the oversized frames reached the repository";
    const WsConnectionRecord& record = backend.wss().connection(0);
    // The stored position can move before the ack has reached the server, so the second frame is
    // awaited before it is read.
    ASSERT_TRUE(spinUntil([&] { return record.received.size() >= 2; }));
    // Acks are cumulative: 7 covers 5 and 6 too, so the refused frames do not come back at the
    // next connection.
    EXPECT_EQ(record.received[1].dump(), R"({"id":2,"ack":{"up_to_seq":7}})");
    EXPECT_EQ(backend.wss().connectionCount(), 1) << "the connection stayed up";
    EXPECT_TRUE(rt.client->connected());
    awaitTask(rt.client->closeTvkClient());
}

// A device that stored its last delivery and ended before the ack left (killed, or its connection
// gone): the server hears of it at the next connection, though nothing is left to replay.
TEST(RealtimeSocket, WhatADeviceStoredBeforeItsAckLeftReachesTheServerAtItsNextConnection) {
    TestBackend backend;
    backend.enableRelay();
    TestWssServer& wss = backend.wss();
    wss.setTokenUser("tok-b", "b");
    wss.addDevice("b", "b1");
    for (int n = 1; n <= 3; ++n)
        wss.logDelivery("b1", {{"from", {{"user_id", "a"}, {"device_id", "a1"}}},
                               {"conversation_id", "dm:a:b"},
                               {"client_msg_id", QStringLiteral("m%1").arg(n).toStdString()},
                               {"ciphertext", "T1JWMnt9"}});
    FakeTime time;
    RealClient b(backend, "tok-b", "b1", time);
    // Must be set before connecting, because the hello takes its since_seq from here. With 3 the
    // device claims all three logged deliveries.
    b.storedSeq = 3;
    Watched<void> up(b.client->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return up.done(); }));
    // Without a further exchange after the welcome, an empty applied list could simply mean that a
    // replay had not arrived yet.
    ASSERT_TRUE(wss.roundTrip(0));
    // Nothing was delivered on this connection, so the 3 can only come from the position the
    // device had stored.
    EXPECT_EQ(wss.ackedSeq("b1"), 3);
    EXPECT_TRUE(b.applied.isEmpty()) << "nothing replayed, nothing applied again";
    awaitTask(b.client->closeTvkClient());
}

TEST(RealtimeSocket, RelayBurstWithRandomCutsLosesNothingAndAppliesNothingTwice) {
    constexpr int kMessages = 10000;
    constexpr int kCuts = 20;
    TestBackend backend;
    backend.enableRelay();
    TestWssServer& wss = backend.wss();
    wss.setTokenUser("tok-a", "a");
    wss.setTokenUser("tok-b", "b");
    wss.addDevice("b", "b1");

    // Only B runs on fake time, since only B is cut. A sends on real timers throughout.
    FakeTime bTime;
    RealClient a(backend, "tok-a", "a1", systemTimers());
    RealClient b(backend, "tok-b", "b1", bTime);
    b.applyThroughEventLoop = true;
    // The fixed seed repeats the same cut points from run to run with the same standard library.
    std::mt19937 rng(20261215);
    std::vector<int> cuts;
    // The range 1 to 9999 puts each cut after the first applied delivery and before the last.
    for (int i = 0; i < kCuts; ++i) cuts.push_back(std::uniform_int_distribution<int>(1, kMessages - 1)(rng));
    // nextCut walks this list while the applied count grows, so it must ascend. Equal values still
    // give two cuts, because the second waits for a new connection.
    std::sort(cuts.begin(), cuts.end());
    size_t nextCut = 0;
    int lastCut = -1;

    Watched<void> aUp(a.client->ensureTvkConnected());
    Watched<void> bUp(b.client->ensureTvkConnected());
    ASSERT_TRUE(spinUntil([&] { return aUp.done() && bUp.done(); }));

    QElapsedTimer clock;
    clock.start();
    int started = 0;
    int acked = 0;
    int failedSends = 0;
    // The coroutine reaches its captures through this lambda object, so the lambda must outlive
    // every send. It is declared before inFlight and is therefore destroyed after it.
    auto sendOne = [&](int n) -> QCoro::Task<> {
        TvkJson body = {
            {"client_msg_id", QStringLiteral("m%1").arg(n, 5, 10, QLatin1Char('0')).toStdString()},
            {"conversation_id", "dm:a:b"},
            {"kind", "direct"},
            {"priority", "normal"},
            {"recipients", {{{"user_id", "b"}, {"device_id", "b1"}, {"ciphertext", "T1JWMnt9"}, {"type", "olm"}}}}};
        try {
            co_await a.client->sendAndAwaitAck(std::move(body));
            ++acked;
        } catch (...) {
            // A failed send also leaves the window below; otherwise failures would fill it and
            // stop the burst.
            ++failedSends;
        }
    };
    std::vector<Watched<void>> inFlight;
    // Room for every send up front keeps the running watchers from being moved by a reallocation.
    inFlight.reserve(kMessages);
    const bool finished = spinWhileProgressing(
        [&] {
            // At most 200 sends are unanswered at once. With 50 acked and none failed, sending
            // pauses at 250 started.
            while (started < kMessages && started - acked - failedSends < 200)
                inFlight.emplace_back(sendOne(++started));
            // A cut at each chosen count of applied deliveries, one per connection of B.
            const int live = connectionOf(wss, "b1");
            // After a drop the client may still report itself connected for a while. Asking for an
            // index above lastCut keeps one connection from being cut twice.
            if (nextCut < cuts.size() && b.applied.size() >= cuts[nextCut] && live > lastCut && b.client->connected()) {
                ++nextCut;
                lastCut = live;
                wss.dropConnection(live);
            }
            // B waits for its reconnect on fake time: move it on whenever only a short back-off is pending.
            if (!b.client->connected() && bTime.pendingTimers() > 0 && bTime.nextDueIn() <= 1000)
                bTime.advance(bTime.nextDueIn());
            // Reaching the message count is not enough: B must also be back on a connection opened
            // after the last cut, which the checks below read.
            return b.applied.size() >= kMessages && nextCut == cuts.size() && live > lastCut && b.client->connected();
        },
        [&] { return qint64(b.applied.size()) + acked + failedSends + qint64(nextCut); }, 30000);
    const double seconds = clock.elapsed() / 1000.0;
    ASSERT_TRUE(finished) << "applied " << b.applied.size() << " of " << kMessages << ", cuts " << nextCut;
    // The server learns that B holds everything, from the last hello or the acks after it.
    auto serverKnows = [&] {
        const WsConnectionRecord& live = wss.connection(connectionOf(wss, "b1"));
        int known = 0;
        // Frames are read in arrival order and the last hello or ack wins, which gives the
        // server's latest knowledge.
        for (const WsJson& frame : live.received) {
            if (frame.contains("hello")) known = frame["hello"]["since_seq"].get<int>();
            if (frame.contains("ack")) known = frame["ack"]["up_to_seq"].get<int>();
        }
        return known;
    };
    EXPECT_TRUE(spinUntil([&] { return serverKnows() == kMessages; })) << serverKnows();
    EXPECT_EQ(failedSends, 0);

    QStringList expected;
    for (int n = 1; n <= kMessages; ++n) expected << QStringLiteral("m%1").arg(n, 5, 10, QLatin1Char('0'));
    EXPECT_EQ(b.applied.size(), kMessages);
    // Comparing whole lists catches a lost, repeated or swapped message, which the count alone
    // could miss.
    EXPECT_TRUE(b.applied == expected) << "every message applied once, in order";
    EXPECT_EQ(b.storedSeq, kMessages);

    // What the server heard from B: acknowledgements and hellos only move forward. (Acks in flight when a
    // connection is cut are lost with it; the next hello's since_seq covers them.)
    int lastAck = 0;
    int acks = 0;
    int connectionsOfB = 0;
    for (int i = 0; i < wss.connectionCount(); ++i) {
        if (wss.connection(i).deviceId != QLatin1String("b1")) continue;
        ++connectionsOfB;
        std::optional<int> hello;
        for (const WsJson& frame : wss.connection(i).received) {
            // Stays -1 for frames that carry no position, such as a pong, and these are skipped
            // below.
            int seq = -1;
            if (frame.contains("hello")) seq = frame["hello"]["since_seq"].get<int>();
            if (frame.contains("ack")) {
                seq = frame["ack"]["up_to_seq"].get<int>();
                ++acks;
                // The first ack of a connection may repeat what its hello named; every later one moves on.
                if (std::exchange(hello, std::nullopt) != seq) {
                    // After a hello with 40, a first ack of 40 is accepted. The exchange then
                    // clears the hello, so a second 40 lands here and fails, as 40 is not greater
                    // than 40.
                    EXPECT_GT(seq, lastAck) << "acknowledgements only move forward";
                }
            } else if (seq >= 0) {
                hello = seq;
            }
            if (seq < 0) continue;
            EXPECT_GE(seq, lastAck);
            lastAck = seq;
        }
    }
    // Each cut ends one connection and forces one more: 20 cuts make 21.
    EXPECT_EQ(connectionsOfB, kCuts + 1);
    std::printf("[ relay    ] %d deliveries applied in %.2f s (%.0f/s) over %d connections, %d acks heard\n", kMessages,
                seconds, kMessages / seconds, connectionsOfB, acks);
}

}  // namespace

}  // namespace orvel::data
