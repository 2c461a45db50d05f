/*
 * Checks how realtime frames are turned from text into values and back. Incoming text is first
 * sorted by type, then a deliver body becomes an envelope or a drop reason, and an error body
 * becomes checked numbers. A delivery can be reached in two ways: readServerFrame followed by
 * readDelivery goes through a JSON tree, while readFrameForClient does the whole job in one call,
 * and both must agree. Outgoing frames and error texts are compared as exact strings. The tests
 * share no state, so a new row or test cannot disturb the others.
 */
#include <gtest/gtest.h>

#include "data/realtime/TvkErrors.h"
#include "data/realtime/TvkFrames.h"

namespace orvel::data {

namespace {

TEST(RealtimeFrames, ServerFramesAreRecognisedByTheFirstMatchingTypeKey) {
    using T = ServerFrame::Type;
    // A type key counts only if its value fits: welcome, deliver and error with a non-object are
    // passed over, so {"welcome":1,"deliver":{...}} is a deliver. Ping is the exception and counts
    // whatever it holds, null and "now" included. An unknown key, a top-level array, cut-off text
    // and empty text all give none instead of throwing.
    const std::pair<const char*, T> cases[] = {
        {R"({"welcome":{},"deliver":{}})", T::welcome},
        {R"({"welcome":1,"deliver":{"seq":1}})", T::deliver},
        {R"({"id":9,"send_ack":{"client_msg_id":"a"}})", T::sendAck},
        {R"({"error":{"ref_frame_id":1},"ping":{}})", T::error},
        {R"({"error":"x","ping":null})", T::ping},
        {R"({"ping":"now"})", T::ping},
        {R"({"pong":{}})", T::none},
        {R"(["welcome"])", T::none},
        {R"({"welcome":)", T::none},
        {"", T::none},
    };
    for (const auto& [text, type] : cases) EXPECT_EQ(readServerFrame(QString::fromUtf8(text)).type, type) << text;
}

TEST(RealtimeFrames, DeliveryFieldsAreReadWithTheirDefaults) {
    const TvkJson from = {{"user_id", "bob"}, {"device_id", "b1"}};
    // Only the required fields are given, so everything else checked below is a default. The
    // fractional seq is cut, not rounded: 17.8 becomes 17.
    auto delivery = readDelivery({{"seq", 17.8}, {"from", from}, {"ciphertext", "T1JWMnt9"}});
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->seq, 17);
    // Without a client_msg_id the id is built from the seq after it was cut, hence seq-17 and not
    // seq-17.8.
    EXPECT_EQ(delivery->envelope.clientMsgId, "seq-17");
    EXPECT_EQ(delivery->envelope.conversationId, "");
    EXPECT_EQ(delivery->envelope.bytes, QByteArray("ORV2{}"));
    EXPECT_EQ(delivery->envelope.senderUserId, "bob");
    EXPECT_EQ(delivery->envelope.senderDeviceId, "b1");
    // A missing server_ts reads as the epoch. The time spec is checked separately because the
    // milliseconds would be equal in any zone.
    EXPECT_EQ(delivery->envelope.serverTime.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(delivery->envelope.serverTime.timeSpec(), Qt::UTC);
    EXPECT_FALSE(delivery->envelope.isSystem);

    // With no ciphertext present, the bytes come from group_ciphertext. A priority that is a
    // string is accepted and does not stop the delivery.
    auto group = readDelivery({{"seq", 3},
                               {"from", from},
                               {"group_ciphertext", "AAE="},
                               {"server_ts", 1700000000123},
                               {"priority", "receipt"}});
    ASSERT_TRUE(group);
    // The length is passed explicitly because the first byte is zero; without it QByteArray would
    // stop there and the expected value would be empty.
    EXPECT_EQ(group->envelope.bytes, QByteArray("\x00\x01", 2));
    EXPECT_EQ(group->envelope.serverTime.toMSecsSinceEpoch(), 1700000000123);
}

TEST(RealtimeFrames, SystemDeliveriesCarryTheirTextAsUtf8) {
    struct Case {
        const char* user;
        const char* device;
        const char* conversation;
        const char* kind;
        // Besides being the expected flag, this picks the payload below: plain text for a system
        // delivery, valid base64 for the others.
        bool system;
    };
    // The user, the kind and the pairing of device and conversation must all fit. Rows three to
    // five each change one value of the first row (conversation, user, kind) and lose the system
    // status. The second row shows that a dm conversation does qualify when the device is
    // system:privacy.
    const Case cases[] = {
        {"system", "sys", "sys:bookings", "system", true},  {"system", "system:privacy", "dm:a:b", "system", true},
        {"system", "sys", "dm:a:b", "system", false},       {"mallory", "sys", "sys:bookings", "system", false},
        {"system", "sys", "sys:bookings", "direct", false},
    };
    for (const Case& c : cases) {
        auto d = readDelivery({{"seq", 1},
                               {"from", {{"user_id", c.user}, {"device_id", c.device}}},
                               {"conversation_id", c.conversation},
                               {"kind", c.kind},
                               {"ciphertext", c.system ? "Бронь подтверждена" : "AA=="}});
        ASSERT_TRUE(d) << c.conversation;
        EXPECT_EQ(d->envelope.isSystem, c.system) << c.user << " " << c.conversation << " " << c.kind;
        if (c.system) {
            // The text is not base64, so getting it back unchanged shows that decoding is skipped
            // for system deliveries.
            EXPECT_EQ(QString::fromUtf8(d->envelope.bytes), QString::fromUtf8("Бронь подтверждена"));
        }
    }
}

TEST(RealtimeFrames, UnreadableDeliveriesAreDroppedWithTheirReason) {
    const TvkJson from = {{"user_id", "bob"}, {"device_id", "b1"}};
    struct Case {
        TvkJson body;
        DeliveryDrop reason;
    };
    // A required field (seq, from, ciphertext) that is absent or of the wrong type is
    // missingField. A seq that is a number but too large for an integer, such as 1e300, is
    // badField, as is an optional field or sender id of the wrong type. Base64 is strict: short
    // padding, a character outside the alphabet and data after the padding are each refused.
    const Case cases[] = {
        {{{"from", from}, {"ciphertext", "AA=="}}, DeliveryDrop::missingField},
        {{{"seq", "5"}, {"from", from}, {"ciphertext", "AA=="}}, DeliveryDrop::missingField},
        {{{"seq", 1e300}, {"from", from}, {"ciphertext", "AA=="}}, DeliveryDrop::badField},
        {{{"seq", 5}, {"from", "bob"}, {"ciphertext", "AA=="}}, DeliveryDrop::missingField},
        {{{"seq", 5}, {"from", from}}, DeliveryDrop::missingField},
        {{{"seq", 5}, {"from", from}, {"ciphertext", 12}}, DeliveryDrop::missingField},
        {{{"seq", 5}, {"from", from}, {"ciphertext", "AA=="}, {"conversation_id", 4}}, DeliveryDrop::badField},
        {{{"seq", 5}, {"from", {{"device_id", 2}}}, {"ciphertext", "AA=="}}, DeliveryDrop::badField},
        {{{"seq", 5}, {"from", from}, {"ciphertext", "AA=="}, {"priority", 1}}, DeliveryDrop::badField},
        {{{"seq", 5}, {"from", from}, {"ciphertext", "AA=="}, {"server_ts", "now"}}, DeliveryDrop::badField},
        {{{"seq", 5}, {"from", from}, {"ciphertext", "AA="}}, DeliveryDrop::badBase64},
        {{{"seq", 5}, {"from", from}, {"ciphertext", "A*=="}}, DeliveryDrop::badBase64},
        {{{"seq", 5}, {"from", from}, {"ciphertext", "AA==AA=="}}, DeliveryDrop::badBase64},
    };
    for (const Case& c : cases) {
        // Starts as none, which no row expects, so a reader that returns nothing without setting a
        // reason fails the comparison.
        DeliveryDrop reason = DeliveryDrop::none;
        EXPECT_FALSE(readDelivery(c.body, &reason)) << c.body.dump();
        EXPECT_EQ(reason, c.reason) << c.body.dump();
    }
}

// The client reads a delivery straight from its frame's text; it reads every frame as the tree does.
TEST(RealtimeFrames, AFrameReadAsAStreamReadsAsItsTreeDoes) {
    // 300 arrays inside one another, placed under a key the reader does not use, so skipping an
    // unknown value is tried at depth too.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // No row states its result; the tree's reading is the measure. The rows sit where a single
    // pass could differ from a tree: repeated keys, known names at the wrong depth, a second
    // deliver that is not an object, and another type key before or after. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so it shows up a seq that went through floating point.
    const std::string cases[] = {
        R"({"deliver":{"seq":7,"from":{"user_id":"bob","device_id":"b1"},"conversation_id":"dm:bob:u1",)"
        R"("kind":"direct","client_msg_id":"m\"7\u00e9","ciphertext":"T1JWMnt9","server_ts":1700000000123,)"
        R"("priority":"normal"}})",
        R"({"deliver":{"seq":1,"seq":2,"from":{"user_id":"a"},"from":{"device_id":"d"},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":1,"from":{},"ciphertext":"AA==","client_msg_id":"first"},)"
        R"("deliver":{"seq":9,"from":{},"ciphertext":"AQ=="}})",
        R"({"deliver":{"seq":3,"from":{"user_id":"u"},"x":{"user_id":"no","device_id":"no"},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":3,"from":{},"ciphertext":"AA=="},"other":{"seq":8,"client_msg_id":"no"}})",
        R"({"deliver":{"seq":1,"from":{},"ciphertext":"AA=="},"deliver":5})",
        R"({"deliver":{"seq":1,"from":{},"ciphertext":"AA=="},"welcome":{}})",
        R"({"welcome":[],"deliver":{"seq":1,"from":{},"ciphertext":"AA=="}})",
        R"({"deliver":{"x":{"seq":7,"from":[1]},"seq":3,"from":{"user_id":"u","extra":{"device_id":"no"}},)"
        R"("ciphertext":"AA=="}})",
        R"({"deliver":{"deliver":{"seq":5},"seq":1,"from":{"from":{"user_id":"x"}},"ciphertext":"AA=="}})",
        R"({"deliver":{"from":{"seq":5,"user_id":"u"},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":17.8,"from":{},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":-5,"from":{},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":9007199254740993,"from":{},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":"5","from":{},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":{"n":5},"from":{},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":5,"from":[],"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":5,"from":{"device_id":2},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":5,"from":{"device_id":null,"user_id":{"a":1}},"ciphertext":"AA=="}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":null,"group_ciphertext":"AA=="}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":["AA=="]}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":"AA="}})",
        R"({"deliver":{"seq":5,"from":{"user_id":"system","device_id":"system:privacy"},"kind":"system",)"
        R"("ciphertext":"текст"}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":"AA==","priority":1}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":"AA==","priority":null,"client_msg_id":null}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":"AA==","server_ts":"now"}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":"AA==","server_ts":1.7e12,"conversation_id":4}})",
        R"({"deliver":{"seq":5,"from":{},"ciphertext":"AA==","x":)" + deep + "}}",
        R"({"deliver":{"seq":1)",
        R"({"send_ack":{"client_msg_id":"a","missing_devices":["d"]},"deliver":[]})",
        R"({"error":{"ref_frame_id":3,"code":429},"ping":1})",
        R"({"ping":null})",
        R"(["deliver"])",
        R"("deliver")",
        "",
    };
    for (const std::string& c : cases) {
        // Cut to 160 characters so that the deeply nested row does not flood the failure output.
        SCOPED_TRACE(c.substr(0, 160));
        const QString text = QString::fromStdString(c);
        const ServerFrame tree = readServerFrame(text);
        const ReadFrame stream = readFrameForClient(text);
        ASSERT_EQ(stream.frame.type, tree.type);
        // Other types carry no delivery, so their bodies are compared as they are and the rest of
        // the loop is skipped.
        if (tree.type != ServerFrame::Type::deliver) {
            EXPECT_EQ(stream.frame.body, tree.body);
            continue;
        }
        DeliveryDrop drop = DeliveryDrop::none;
        const std::optional<TvkDelivery> delivery = readDelivery(tree.body, &drop);
        EXPECT_EQ(stream.drop, drop);
        // An assertion, since the lines below dereference both deliveries. When both are empty,
        // the equal drop reason above is all there is to compare.
        ASSERT_EQ(stream.delivery.has_value(), delivery.has_value());
        if (!delivery) continue;
        const DeliveredEnvelope& a = stream.delivery->envelope;
        const DeliveredEnvelope& b = delivery->envelope;
        EXPECT_EQ(stream.delivery->seq, delivery->seq);
        EXPECT_EQ(a.senderDeviceId, b.senderDeviceId);
        EXPECT_EQ(a.senderUserId, b.senderUserId);
        EXPECT_EQ(a.isSystem, b.isSystem);
        EXPECT_EQ(a.clientMsgId, b.clientMsgId);
        EXPECT_EQ(a.conversationId, b.conversationId);
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.serverTime, b.serverTime);
    }
}

TEST(RealtimeFrames, ErrorFramesNeedAReferenceAndRangeCheckTheirNumbers) {
    EXPECT_FALSE(readErrorFrame({{"code", 1}}));
    EXPECT_FALSE(readErrorFrame({{"ref_frame_id", "3"}}));
    auto plain = readErrorFrame({{"ref_frame_id", 3.0}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->refFrameId, 3);
    EXPECT_EQ(plain->code, 0);
    EXPECT_FALSE(plain->retryMs);
    // A code that is out of range falls back to 0 on its own; the frame, its reference and its
    // retry_ms of 250 are kept.
    auto huge = readErrorFrame({{"ref_frame_id", 3}, {"code", 1e12}, {"retry_ms", 250}});
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->code, 0);
    EXPECT_EQ(huge->retryMs, 250);
}

TEST(RealtimeFrames, ClientFramesKeepTheirKeyOrder) {
    // Compared as text because a comparison of parsed objects could miss a changed order.
    // helloBody adds app_version itself, so this literal has to change along with that value.
    EXPECT_EQ(tvkFrameText(tvkClientFrame(7, "hello", helloBody("t", "d", 3))).toStdString(),
              R"({"id":7,"hello":{"access_token":"t","device_id":"d","app_version":"0.1.0","since_seq":3}})");
    EXPECT_EQ(tvkFrameText(tvkClientFrame(8, "ack", ackBody(12))).toStdString(), R"({"id":8,"ack":{"up_to_seq":12}})");
}

TEST(RealtimeFrames, ErrorsHaveTheirTextForms) {
    EXPECT_STREQ(TvkError(4003).what(), "TvkError(4003)");
    EXPECT_EQ(TransportUnavailable("devices").toString(), "TransportUnavailable(devices)");
}

}  // namespace

}  // namespace orvel::data
