/*
 * Checks the test backend's realtime half over a pinned WebSocket: frames played from a script,
 * the answers given without one, and the relay between registered devices. A small client wrapper
 * opens the channel and appends what it receives to a list. The tests wait until that list has a
 * total length and then read it by position, so one unexpected frame shifts the checks after it.
 * What the backend itself records is read directly and has to be waited for separately.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "data/tls/NetPolicy.h"

namespace orvel::data {
namespace {

using test::awaitTask;
using test::TestBackend;
using test::WsJson;
namespace ws = test::ws;

// A realtime client stand-in: a pinned channel that sends frames and collects what the backend sends.
class Device {
public:
    // Both handlers are attached before the wait for the handshake, so no early frame or close is
    // lost. They capture this, so the object must stay at the address where it was built.
    Device(TestBackend& backend, test::FakeTime& time) {
        const ConnectorPolicy policy = connectorForPolicy(backend.realtimeUrl(), test::backendPins(), time);
        channel_ = policy.connector(backend.realtimeUrl(), {QStringLiteral("tvk.v1.json")});
        QObject::connect(channel_.get(), &WebSocketChannel::textReceived,
                         [this](const QString& text) { frames.append(WsJson::parse(text.toStdString())); });
        QObject::connect(channel_.get(), &WebSocketChannel::closed, [this] { closed = true; });
        awaitTask(channel_->ready());
    }
    void send(const WsJson& frame) { channel_->sendText(QString::fromStdString(frame.dump())); }
    // The hello takes the next number of the counter, which is 1 on a new connection; tests that
    // write ids by hand therefore go on with 2.
    void hello(const QString& token, const QString& device, int since = 0) {
        send({{"id", ++id_},
              {"hello",
               {{"access_token", token.toStdString()},
                {"device_id", device.toStdString()},
                {"app_version", "0.1.0"},
                {"since_seq", since}}}});
    }
    // Waits until `n` frames have arrived in all.
    bool waitFor(qsizetype n) {
        return test::spinUntil([&] { return frames.size() >= n; });
    }
    WsJson body(qsizetype i, const char* type) const { return frames.value(i).value(type, WsJson()); }
    int nextId() { return ++id_; }
    WebSocketChannel& channel() { return *channel_; }

    QList<WsJson> frames;
    bool closed = false;

private:
    std::unique_ptr<WebSocketChannel> channel_;
    int id_ = 0;
};

WsJson sendFrame(int id, const char* messageId, WsJson recipients) {
    return {{"id", id},
            {"send",
             {{"client_msg_id", messageId},
              {"conversation_id", "dm:me:bob"},
              {"kind", "direct"},
              {"priority", "normal"},
              {"recipients", std::move(recipients)}}}};
}

WsJson to(const char* user, const char* device) {
    return {{"user_id", user}, {"device_id", device}, {"ciphertext", "T1JWMnt9"}, {"type", "olm"}};
}

TEST(TestBackendWss, ScriptRunsFrameByFrame) {
    TestBackend backend;
    test::FakeTime time;
    // The expect steps pace the script: welcome and ping bring the client to 2 frames, and deliver
    // makes 3 only after the pong. The ack and the first send lead to the hold, the released
    // send_ack makes 4, and the second send brings the error as 5 before the close.
    backend.wss().pushScript({ws::expect("hello"), ws::welcome("me"), ws::ping(WsJson(7)), ws::expect("pong"),
                              ws::deliver({{"seq", 3}, {"ciphertext", "AA=="}}), ws::expect("ack"), ws::expect("send"),
                              ws::hold(), ws::sendAck(WsJson::array({"d9"})), ws::expect("send"), ws::error(4000, 500),
                              ws::close(4001)});
    Device device(backend, time);
    device.hello("me", "m1");
    ASSERT_TRUE(device.waitFor(2));
    EXPECT_EQ(device.frames[0].dump(), R"({"id":1,"welcome":{"user_id":"me"}})");
    EXPECT_EQ(device.frames[1].dump(), R"({"id":2,"ping":7})");
    device.send({{"id", device.nextId()}, {"pong", WsJson::object()}});
    ASSERT_TRUE(device.waitFor(3));
    EXPECT_EQ(device.body(2, "deliver")["seq"], 3);
    device.send({{"id", device.nextId()}, {"ack", {{"up_to_seq", 3}}}});
    device.send(sendFrame(device.nextId(), "m-1", WsJson::array({to("bob", "b1")})));
    // Release only once the script stands at its hold, or the release comes before it.
    ASSERT_TRUE(test::spinUntil([&] { return backend.wss().connection(0).framesOf("send").size() == 1; }));
    // After a completed round trip a count of 3 means that nothing more was sent; without it the
    // fourth frame could still be on its way.
    ASSERT_TRUE(backend.wss().roundTrip(0));
    EXPECT_EQ(device.frames.size(), 3) << "the acknowledgement is held back";
    backend.wss().releaseHeld();
    ASSERT_TRUE(device.waitFor(4));
    const WsJson ack = device.body(3, "send_ack");
    EXPECT_EQ(ack["client_msg_id"], "m-1");
    EXPECT_EQ(ack["missing_devices"], WsJson::array({"d9"}));
    // hello took id 1, pong 2, ack 3 and the first send 4, so this frame is 5 and the error has to
    // refer back to it.
    const int sendId = device.nextId();
    device.send(sendFrame(sendId, "m-2", WsJson::array()));
    ASSERT_TRUE(device.waitFor(5));
    EXPECT_EQ(device.body(4, "error").dump(),
              QStringLiteral(R"({"ref_frame_id":%1,"code":4000,"retry_ms":500})").arg(sendId).toStdString());
    ASSERT_TRUE(test::spinUntil([&] { return device.closed; }));
    EXPECT_EQ(device.channel().closeCode(), 4001);

    // Held by reference, because the wait at the end rereads open until the backend has changed
    // it.
    const test::WsConnectionRecord& record = backend.wss().connection(0);
    EXPECT_EQ(record.deviceId, QStringLiteral("m1"));
    EXPECT_EQ(record.framesOf("send").size(), 2);
    // The backend's end of the socket sees the disconnect on its own, possibly after the client's.
    EXPECT_TRUE(test::spinUntil([&] { return !record.open; })) << "the backend records the connection's end";
}

TEST(TestBackendWss, WithoutAScriptAConnectionAnswersByItself) {
    TestBackend backend;
    test::FakeTime time;
    backend.wss().setTokenUser("tok-me", "me");
    Device device(backend, time);
    device.hello("tok-me", "m1");
    device.send(sendFrame(2, "m-1", WsJson::array({to("bob", "b1"), to("bob", "b2")})));
    ASSERT_TRUE(device.waitFor(2));
    EXPECT_EQ(device.body(0, "welcome")["user_id"], "me");
    EXPECT_EQ(device.body(1, "send_ack")["accepted"], WsJson::array({"b1", "b2"}));
}

TEST(TestBackendWss, RelayDeliversWithPerDeviceSequenceNumbers) {
    TestBackend backend;
    test::FakeTime time;
    backend.enableRelay();
    // m2 is registered but does not connect until later, so its message has to be kept for it.
    for (const auto& [user, device] : {std::pair{"me", "m1"}, {"me", "m2"}, {"bob", "b1"}})
        backend.wss().addDevice(user, device);

    Device m1(backend, time);
    m1.hello("me", "m1");
    Device b1(backend, time);
    b1.hello("bob", "b1");
    ASSERT_TRUE(m1.waitFor(1) && b1.waitFor(1));

    m1.send(sendFrame(2, "msg-1", WsJson::array({to("bob", "b1"), to("bob", "unknown")})));
    ASSERT_TRUE(m1.waitFor(2) && b1.waitFor(2));
    const WsJson ack = m1.body(1, "send_ack");
    // The id unknown is in neither of these two lists. m2 is missing because the sender's own
    // other device was not addressed; m1, the sending device, is not reported.
    EXPECT_EQ(ack["accepted"], WsJson::array({"b1"}));
    EXPECT_EQ(ack["missing_devices"], WsJson::array({{{"device_id", "m2"}, {"user_id", "me"}}}));
    const WsJson delivered = b1.body(1, "deliver");
    EXPECT_EQ(delivered["seq"], 1);
    EXPECT_EQ(delivered["from"], (WsJson{{"user_id", "me"}, {"device_id", "m1"}}));
    EXPECT_EQ(delivered["client_msg_id"], "msg-1");
    EXPECT_EQ(delivered["conversation_id"], "dm:me:bob");
    EXPECT_EQ(delivered["ciphertext"], "T1JWMnt9");

    // The second round to the missing device: m2 gets its own first sequence number, b1 nothing again.
    m1.send(sendFrame(3, "msg-1", WsJson::array({to("bob", "b1"), to("me", "m2")})));
    // The third frame at m1 is the second acknowledgement, so the backend has dealt with the send
    // before its delivery lists are read. b1 was addressed again under the same client_msg_id and
    // stays at 1 delivery.
    ASSERT_TRUE(m1.waitFor(3));
    EXPECT_EQ(backend.wss().deliveries("m2").size(), 1);
    EXPECT_EQ(backend.wss().deliveries("m2")[0]["seq"], 1);
    EXPECT_EQ(backend.wss().deliveries("b1").size(), 1);
    b1.send({{"id", 2}, {"ack", {{"up_to_seq", 1}}}});
    ASSERT_TRUE(test::spinUntil([&] { return backend.wss().ackedSeq("b1") == 1; }));

    // A device that connects later gets what it missed after its since_seq.
    Device m2(backend, time);
    // Sequence number 1 lies above a since_seq of 0, so the stored message follows the welcome as
    // the second frame.
    m2.hello("me", "m2", 0);
    ASSERT_TRUE(m2.waitFor(2));
    EXPECT_EQ(m2.body(1, "deliver")["client_msg_id"], "msg-1");
    Device b1again(backend, time);
    b1again.hello("bob", "b1", 1);
    ASSERT_TRUE(b1again.waitFor(1));
    // The newest connection is the fourth, index 4 - 1 = 3. The round trip gives a wrongly
    // replayed message time to arrive before the count is read.
    ASSERT_TRUE(backend.wss().roundTrip(backend.wss().connectionCount() - 1));
    EXPECT_EQ(b1again.frames.size(), 1) << "nothing after since_seq 1";

    // The device lookup of the identity service follows the directory.
    test::ClientKit kit;
    auto api = kit.client(backend.httpsOrigin());
    EXPECT_EQ(awaitTask(api->apiGet(QStringLiteral("/id/v1/keys/me"))).dump(),
              R"({"devices":[{"device_id":"m1"},{"device_id":"m2"}]})");
}

}  // namespace
}  // namespace orvel::data
