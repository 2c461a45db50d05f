#include <gtest/gtest.h>

#include "data/realtime/TvkErrors.h"
#include "data/realtime/TvkFrames.h"

namespace orvel::data {

namespace {

TEST(RealtimeFrames, ServerFramesAreRecognisedByTheFirstMatchingTypeKey) {
    using T = ServerFrame::Type;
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
    auto delivery = readDelivery({{"seq", 17.8}, {"from", from}, {"ciphertext", "T1JWMnt9"}});
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->seq, 17);
    EXPECT_EQ(delivery->envelope.clientMsgId, "seq-17");
    EXPECT_EQ(delivery->envelope.conversationId, "");
    EXPECT_EQ(delivery->envelope.bytes, QByteArray("ORV2{}"));
    EXPECT_EQ(delivery->envelope.senderUserId, "bob");
    EXPECT_EQ(delivery->envelope.senderDeviceId, "b1");
    EXPECT_EQ(delivery->envelope.serverTime.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(delivery->envelope.serverTime.timeSpec(), Qt::UTC);
    EXPECT_FALSE(delivery->envelope.isSystem);

    auto group = readDelivery({{"seq", 3},
                               {"from", from},
                               {"group_ciphertext", "AAE="},
                               {"server_ts", 1700000000123},
                               {"priority", "receipt"}});
    ASSERT_TRUE(group);
    EXPECT_EQ(group->envelope.bytes, QByteArray("\x00\x01", 2));
    EXPECT_EQ(group->envelope.serverTime.toMSecsSinceEpoch(), 1700000000123);
}

TEST(RealtimeFrames, SystemDeliveriesCarryTheirTextAsUtf8) {
    struct Case {
        const char* user;
        const char* device;
        const char* conversation;
        const char* kind;
        bool system;
    };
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
        DeliveryDrop reason = DeliveryDrop::none;
        EXPECT_FALSE(readDelivery(c.body, &reason)) << c.body.dump();
        EXPECT_EQ(reason, c.reason) << c.body.dump();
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
    auto huge = readErrorFrame({{"ref_frame_id", 3}, {"code", 1e12}, {"retry_ms", 250}});
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->code, 0);
    EXPECT_EQ(huge->retryMs, 250);
}

TEST(RealtimeFrames, ClientFramesKeepTheirKeyOrder) {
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
