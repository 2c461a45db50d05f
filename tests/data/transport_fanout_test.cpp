/*
 * Checks how one outgoing message turns into send frames for several devices and how the server's
 * answers shape the next frame. The transport takes the two users from the conversation id, gets
 * their devices from a directory or its cache, and sends over the realtime client; missing and
 * stale devices in the acknowledgement lead to a resend. The fixture connects that client to a
 * scripted socket, and the tests start a send, leave it pending and play the server. Later tests
 * cover the local transport, signals that are sent without queueing, and the directory against an
 * HTTPS backend.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "RealtimeHarness.h"
#include "data/net/ApiException.h"
#include "data/packet/PacketCodec.h"
#include "data/transport/EnqueueSignal.h"
#include "data/transport/TvkTransport.h"
#include "support/FakeTransport.h"
#include "support/QtPrinters.h"

#include <QUuid>

namespace orvel::data {
using namespace orvel::test;

namespace {

// A device directory answering from a table, counting lookups.
class TableDirectory final : public DeviceDirectory {
public:
    // The base class gets no API client, which works because the one lookup used here is
    // overridden.
    TableDirectory() : DeviceDirectory(nullptr) {}
    QCoro::Task<QStringList> devices(QString userId) override {
        // Recorded before the failure is thrown, so the list holds failed lookups too.
        lookups << userId;
        if (failWith) std::rethrow_exception(failWith);
        // A user who is not in the table gets an empty list and no error, which is how the tests
        // reach the case of unknown devices.
        co_return table.value(userId);
    }
    QHash<QString, QStringList> table;
    QStringList lookups;
    std::exception_ptr failWith;
};

using Recipients = QList<std::pair<QString, QString>>;  // (device, user)

class TransportFanOut : public ::testing::Test {
protected:
    // Brings the shared client online before each test. The connect call has to be pending first,
    // as it is completed by the harness opening the socket and sending the welcome.
    void SetUp() override {
        Watched<void> connecting(h.client->ensureTvkConnected());
        h.openAndWelcome();
        ASSERT_TRUE(connecting.done());
    }

    std::unique_ptr<TvkTransport> transport(const QString& ownUser, const QString& ownDevice) {
        return std::make_unique<TvkTransport>(false, h.client, ownUser, ownDevice, directory);
    }

    // The tests of the fan-out check just that these packet bytes arrive in base64, so the content
    // is a fixed text.
    static OutboundEnvelope envelope(const QString& conversation, const QString& id = QStringLiteral("msg-1")) {
        OutboundEnvelope e;
        e.clientMsgId = id;
        e.conversationId = conversation;
        e.packet = QByteArray("ORV2{\"text\":{\"body\":\"hi\"}}");
        return e;
    }

    // Answers each `send` frame in turn with the given send_ack bodies; gives every frame's recipients.
    QList<Recipients> answer(Watched<void>& sending, const QList<TvkJson>& acks) {
        QList<Recipients> out;
        // A reference to the fixture's position in the log, so a second call in the same test goes
        // on after the frames already answered instead of finding the old ones again.
        qsizetype& seen = answered_;
        for (const TvkJson& ack : acks) {
            // Lets the pending send run until it has written its next frame or ended; the log is
            // searched only after that.
            settle();
            const TvkJson* frame = nullptr;
            for (qsizetype i = seen; i < qsizetype(h.lastLog().sent.size()); ++i)
                if (h.lastLog().sent[i].contains("send")) {
                    frame = &h.lastLog().sent[i];
                    seen = i + 1;
                    break;
                }
            // No further frame means the send has ended and the remaining acks stay unused. The
            // size of the result is therefore the number of frames really sent, up to the number
            // of acks given.
            if (!frame) break;
            Recipients r;
            for (const auto& entry : (*frame)["send"]["recipients"])
                r.append({QString::fromStdString(entry["device_id"]), QString::fromStdString(entry["user_id"])});
            out << r;
            TvkJson body = ack;
            // The acknowledgement must carry the id of the frame's message, so it is copied from
            // there and the tests leave it out.
            body["client_msg_id"] = (*frame)["send"]["client_msg_id"];
            h.last().serverSend({{"send_ack", body}});
        }
        settle();
        // Done includes failed, so tests that need a success also call get().
        EXPECT_TRUE(sending.done());
        return out;
    }

    RealtimeHarness h;
    qsizetype answered_ = 0;
    std::shared_ptr<TableDirectory> directory = std::make_shared<TableDirectory>();
};

// An acknowledgement that names neither missing nor stale devices, which ends a send after the
// current frame.
const TvkJson kOk = TvkJson::object();

TEST_F(TransportFanOut, RecipientsArePeerDevicesThenOwnOtherDevices) {
    directory->table = {{"bob", {"b1", "b2"}}, {"me", {"m1", "m2"}}};
    struct Case {
        QString ownUser;
        QString ownDevice;
        QString conversation;
        Recipients expected;
    };
    // The peer is whichever part of the id is not the own user, so the same conversation seen from
    // bob lists the devices of me first. The sending device is left out of the own ones. In a chat
    // with oneself the own user is the peer: its full list appears once, with the sending device
    // in it.
    const Case cases[] = {
        {"me", "m1", "dm:me:bob", {{"b1", "bob"}, {"b2", "bob"}, {"m2", "me"}}},
        {"bob", "b1", "dm:me:bob", {{"m1", "me"}, {"m2", "me"}, {"b2", "bob"}}},
        {"me", "m1", "dm:me:me", {{"m1", "me"}, {"m2", "me"}}},
    };
    for (const Case& c : cases) {
        auto t = transport(c.ownUser, c.ownDevice);
        Watched<void> sending(t->send(envelope(c.conversation)));
        const QList<Recipients> frames = answer(sending, {kOk});
        ASSERT_EQ(frames.size(), 1) << c.conversation.toStdString();
        EXPECT_EQ(frames[0], c.expected) << c.ownUser.toStdString() << " " << c.conversation.toStdString();
        EXPECT_NO_THROW(sending.get());
    }
}

TEST_F(TransportFanOut, SendFrameBodyCarriesTheSamePacketForEveryRecipient) {
    directory->table = {{"bob", {"b1"}}, {"me", {"m1", "m2"}}};
    auto t = transport("me", "m1");
    OutboundEnvelope e = envelope("dm:me:bob");
    e.mediaRefs = {"att-1"};
    e.privateOptions = TvkJson{{"view_once", true}};
    e.priority = "receipt";
    Watched<void> sending(t->send(e));
    settle();
    const TvkJson body = h.lastLog().sent.back()["send"];
    // There is one ciphertext for all recipients, the base64 form of the packet, so both entries
    // below must hold the same string.
    const std::string cipher = e.packet.toBase64().toStdString();
    // Comparing the dumped text also catches an extra field and a changed order of keys.
    EXPECT_EQ(body.dump(),
              TvkJson({{"client_msg_id", "msg-1"},
                       {"conversation_id", "dm:me:bob"},
                       {"kind", "direct"},
                       {"priority", "receipt"},
                       {"media_refs", {"att-1"}},
                       {"private", {{"view_once", true}}},
                       {"recipients",
                        {{{"user_id", "bob"}, {"device_id", "b1"}, {"ciphertext", cipher}, {"type", "olm"}},
                         {{"user_id", "me"}, {"device_id", "m2"}, {"ciphertext", cipher}, {"type", "olm"}}}}})
                  .dump());
    // Completes the send, which would otherwise still be waiting for its acknowledgement when the
    // test ends.
    answer(sending, {kOk});
}

TEST_F(TransportFanOut, UnknownDevicesGoToThePlaceholderThenToWhatTheServerNames) {
    auto t = transport("me", "m1");
    Watched<void> sending(t->send(envelope("dm:me:bob")));
    // The server names d as a bare string without a user, and it is taken for a device of the
    // peer. The placeholder itself must not reach the cache.
    const QList<Recipients> frames = answer(sending, {{{"missing_devices", {"d"}}}, kOk});
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], (Recipients{{kPlaceholderDeviceId, "bob"}}));
    EXPECT_EQ(frames[1], (Recipients{{"d", "bob"}}));
    EXPECT_EQ(t->deviceCache().value("bob"), QStringList{"d"});

    // Cleared so that the check below sees just the lookups of the second message.
    directory->lookups.clear();
    Watched<void> again(t->send(envelope("dm:me:bob", "msg-2")));
    const QList<Recipients> cached = answer(again, {kOk});
    EXPECT_EQ(cached[0], (Recipients{{"d", "bob"}}));
    EXPECT_EQ(directory->lookups, QStringList{"me"}) << "the peer's devices come from the cache";
}

TEST_F(TransportFanOut, AResendGoesOnlyToMissingAndReaddressedDevicesWithinFiveFrames) {
    directory->table = {{"bob", {"b1"}}};
    auto t = transport("me", "m1");
    Watched<void> sending(t->send(envelope("dm:me:bob")));
    // Sent are b1, then b2, then b1 for me with b3, then b4, then b4 for me with b5. A missing
    // device with an empty or no user_id counts as the peer's. The fifth answer still names b6,
    // but the limit is reached, so b6 is not sent and the sixth answer stays unused.
    const QList<Recipients> frames = answer(sending, {{{"missing_devices", {{{"device_id", "b2"}, {"user_id", ""}}}}},
                                                      {{"missing_devices", {"b3"}}, {"stale_devices", {"b1"}}},
                                                      {{"missing_devices", {"b4"}}},
                                                      {{"missing_devices", {"b5"}}, {"stale_devices", {"b4"}}},
                                                      {{"missing_devices", {"b6"}}},
                                                      kOk});
    ASSERT_EQ(frames.size(), 5) << "one envelope costs at most five send frames";
    // A device the server took is never sent the message again.
    EXPECT_EQ(frames[0], (Recipients{{"b1", "bob"}}));
    EXPECT_EQ(frames[1], (Recipients{{"b2", "bob"}}));
    EXPECT_EQ(frames[2], (Recipients{{"b1", "me"}, {"b3", "bob"}})) << "a stale peer device goes to the own user";
    EXPECT_EQ(frames[3], (Recipients{{"b4", "bob"}}));
    EXPECT_EQ(frames[4], (Recipients{{"b4", "me"}, {"b5", "bob"}}));
    // All five frames keep the same client_msg_id, by which the server can recognise them as one
    // message.
    for (const TvkJson& f : h.lastLog().sent) {
        if (f.contains("send")) {
            EXPECT_EQ(f["send"]["client_msg_id"], "msg-1");
        }
    }
    // Reaching the limit with a device still missing is not an error for the caller.
    EXPECT_NO_THROW(sending.get());
    // b1 and b4 are gone because they turned out not to be the peer's, and b6 is absent because no
    // frame was addressed to it.
    EXPECT_EQ(t->deviceCache().value("bob"), (QStringList{"b2", "b3", "b5"}));
}

TEST_F(TransportFanOut, DevicesTheLastAnswerCallsStaleAreLeftOutOfTheCache) {
    directory->table = {{"bob", {"b1", "b2"}}};
    auto t = transport("me", "m1");
    Watched<void> sending(t->send(envelope("dm:me:bob")));
    // With a stale device but no missing one the send ends here and b1 is not readdressed. One ack
    // allows one frame at most, so it is the done check inside answer that shows no second frame
    // is pending.
    EXPECT_EQ(answer(sending, {{{"stale_devices", {"b1"}}}}).size(), 1);
    EXPECT_EQ(t->deviceCache().value("bob"), QStringList{"b2"});
}

TEST_F(TransportFanOut, ConversationsOtherThanOwnDirectChatsAreRefusedBeforeAnyLookup) {
    auto t = transport("me", "m1");
    // In turn: not a direct chat, a part too few, a chat without the own user, a part too many,
    // and a wrong prefix.
    for (const char* conversation : {"group:42", "dm:a", "dm:a:b", "dm:me:bob:x", "xx:me:bob"}) {
        Watched<void> sending(t->send(envelope(QString::fromLatin1(conversation))));
        settle();
        ASSERT_TRUE(sending.failed()) << conversation;
        EXPECT_THROW(sending.get(), std::invalid_argument) << conversation;
    }
    EXPECT_TRUE(directory->lookups.isEmpty());
    // The hello comes from the fixture's connection, so no send frame went out for any of the five
    // ids.
    EXPECT_EQ(h.lastLog().sentTypes(), QStringList{"hello"});
}

TEST_F(TransportFanOut, LookupAndRealtimeFailuresReachTheCaller) {
    auto t = transport("me", "m1");
    // The transport replaces the directory's API error with its own unavailable error, so callers
    // handle one type and read the reason.
    directory->failWith = std::make_exception_ptr(ApiException(503, "unavailable", "down"));
    Watched<void> lookup(t->send(envelope("dm:me:bob")));
    settle();
    try {
        lookup.get();
        FAIL();
    } catch (const TransportUnavailable& e) {
        EXPECT_EQ(e.reason(), "devices");
    }

    directory->failWith = nullptr;
    Watched<void> refused(t->send(envelope("dm:me:bob")));
    settle();
    // The error is matched to the send by ref_frame_id, so the frame must already be in the log;
    // the settle before this line sees to that.
    h.last().serverSend({{"error", {{"ref_frame_id", h.lastLog().sent.back()["id"]}, {"code", 403}}}});
    settle();
    EXPECT_THROW(refused.get(), TvkError);
    EXPECT_FALSE(t->deviceCache().contains("bob")) << "the cache is written only after a success";

    // The directory works again by now, so the reason must come from the lost connection and not
    // from the lookup.
    h.last().serverClose(1006);
    settle();
    EXPECT_FALSE(t->isAvailable());
    Watched<void> offline(t->send(envelope("dm:me:bob")));
    settle();
    try {
        offline.get();
        FAIL();
    } catch (const TransportUnavailable& e) {
        EXPECT_EQ(e.reason(), "offline");
    }
}

TEST_F(TransportFanOut, SecureOnlyOverPinnedWss) {
    EXPECT_TRUE(transport("me", "m1")->isSecure());
    EXPECT_TRUE(transport("me", "m1")->isAvailable());
    EXPECT_NO_THROW(requireSecureTransport(*transport("me", "m1")));

    RealtimeHarness plain;
    TvkClient::Options o;
    // Both conditions are needed, and each of the two cases breaks one: first a pinned flag on a
    // plain ws URL, then wss without the pinned flag.
    o.url = QUrl("ws://rt.example/tvk/v1");
    o.pinned = true;
    auto wsClient = TvkClient::create(o);
    EXPECT_FALSE(TvkTransport(false, wsClient, "me", "m1", directory).isSecure());
    o.url = QUrl("wss://rt.example/tvk/v1");
    o.pinned = false;
    EXPECT_FALSE(TvkTransport(false, TvkClient::create(o), "me", "m1", directory).isSecure());
}

TEST(TransportLocal, TakesEverythingAndPassesTheSecurityCheck) {
    LocalTransport local;
    for (int i = 0; i < 3; ++i) {
        OutboundEnvelope e;
        e.clientMsgId = QString::number(i);
        // A group id, which the realtime transport refuses, is accepted by the local one.
        e.conversationId = "group:1";
        awaitTask(local.send(e));
    }
    EXPECT_EQ(local.sent().size(), 3);
    EXPECT_NO_THROW(requireSecureTransport(local));

    try {
        requireSecureTransport(FakeTransport(true, false));
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Сообщения нельзя отправлять без TLS и привязки сертификата (ADR-0014).");
    }
    // This one differs from the rejected transport above just in its first flag. With that flag
    // false, enqueueSignal hands over nothing either, so there is no message to protect.
    EXPECT_NO_THROW(requireSecureTransport(FakeTransport(false, false)));
}

TEST(TransportSignal, SentAtOnceAsASignalPacketAndFailuresReachTheCaller) {
    FakeTransport down(false, false);
    // A signal for a transport that is down is dropped without an error and is not kept for later.
    awaitTask(enqueueSignal(down, "dm:a:b", {{"type", "invite"}}));
    EXPECT_TRUE(down.given.isEmpty());

    FakeTransport up(true, false);
    awaitTask(enqueueSignal(up, "dm:a:b", {{"type", "invite"}, {"call_id", "c1"}}));
    awaitTask(enqueueSignal(up, "dm:a:b", {{"type", "cancel"}}));
    ASSERT_EQ(up.given.size(), 2);
    const OutboundEnvelope& e = up.given[0];
    // The given object is wrapped under signal with its keys in the order given, type before
    // call_id.
    EXPECT_EQ(PacketCodec().decodePacket(e.packet), R"({"signal":{"type":"invite","call_id":"c1"}})");
    EXPECT_EQ(e.conversationId, "dm:a:b");
    EXPECT_EQ(e.priority, "normal");
    EXPECT_TRUE(e.mediaRefs.isEmpty());
    EXPECT_FALSE(e.privateOptions);
    // Each signal gets a fresh random UUID in lower case, so the two sent here must not share one.
    EXPECT_TRUE(QUuid::fromString(e.clientMsgId).version() == QUuid::Random) << e.clientMsgId.toStdString();
    EXPECT_EQ(e.clientMsgId, e.clientMsgId.toLower());
    EXPECT_NE(e.clientMsgId, up.given[1].clientMsgId);

    // Unlike a transport that is down from the start, a send that fails on the way does throw to
    // the caller.
    up.failAll = std::make_exception_ptr(TransportUnavailable("timeout"));
    EXPECT_THROW(awaitTask(enqueueSignal(up, "dm:a:b", {{"type", "busy"}})), TransportUnavailable);
}

TEST(TransportDirectory, ReadsTheDeviceListFromTheIdentityService) {
    TestBackend backend;
    ClientKit kit;
    std::shared_ptr<ApiClient> client = kit.client(backend.httpsOrigin());
    DeviceDirectory directory(client);
    struct Case {
        const char* user;
        TestJson answer;
        QStringList devices;
    };
    // The list may stand under data, devices or items, and devices wins over items for ann.
    // Entries that are no object or have a device_id that is no string are skipped, so four
    // entries for bob give b1 and b2. An object in place of the list, or a body without a known
    // key, gives no devices and no error.
    const Case cases[] = {
        {"bob", {{"data", {{{"device_id", "b1"}}, {{"device_id", 7}}, "b9", {{"device_id", "b2"}}}}}, {"b1", "b2"}},
        {"ann", {{"devices", {{{"device_id", "a1"}}}}, {"items", {{{"device_id", "x"}}}}}, {"a1"}},
        {"cy", {{"items", {{{"device_id", "c1"}}}}}, {"c1"}},
        {"dee", {{"data", {{"device_id", "d1"}}}}, {}},
        {"eve", {{"nothing", true}}, {}},
        {"u:42/x", {{"devices", {{{"device_id", "z"}}}}}, {"z"}},
    };
    for (const Case& c : cases) {
        // The id is encoded as a single path segment: u:42/x becomes u%3A42%2Fx, so its slash
        // cannot split the path.
        const QByteArray path = "/id/v1/keys/" + QUrl::toPercentEncoding(QString::fromUtf8(c.user));
        backend.http().route("GET", path, TestResponse::json(200, c.answer));
        EXPECT_EQ(awaitTask(directory.devices(QString::fromUtf8(c.user))), c.devices) << c.user;
        EXPECT_EQ(backend.http().requests().back().path, path);
    }
    // Percent-encoding leaves dots as they are, so this id would act as a step up in the path; it
    // is rejected instead.
    EXPECT_THROW(awaitTask(directory.devices("..")), std::invalid_argument);

    // An API failure of the lookup is the transport's "devices".
    backend.http().route("GET", "/id/v1/keys/bob", TestResponse::json(500, {{"error", {{"code", "boom"}}}}));
    RealtimeHarness h;
    Watched<void> connecting(h.client->ensureTvkConnected());
    // The realtime connection is up, so the failure below cannot come from being offline.
    h.openAndWelcome();
    TvkTransport t(false, h.client, "me", "m1", std::make_shared<DeviceDirectory>(client));
    OutboundEnvelope e;
    e.clientMsgId = "x";
    // Here the peer comes first in the id and the own user second, so the lookup still goes to
    // bob.
    e.conversationId = "dm:bob:me";
    try {
        awaitTask(t.send(e));
        FAIL();
    } catch (const TransportUnavailable& failure) {
        EXPECT_EQ(failure.reason(), "devices");
    }
}

}  // namespace

}  // namespace orvel::data
