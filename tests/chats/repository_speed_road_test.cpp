// The send and receive roads under load, end to end through the test backend's relay: sends that
// answer once stored while the relay sits on its acknowledgements, and a device catching up on a
// backlog in batches.

#include <gtest/gtest.h>

#include <QSet>

#include "RoadClient.h"
#include "chats/conversation/MessageComposerModel.h"
#include "chats/payload/ChatIds.h"
#include "chats/payload/MessagePayload.h"
#include "chats/repository/IdChunks.h"
#include "data/packet/PacketCodec.h"

namespace orvel::chats {

using data::ChatMessage;
using data::MessageRow;
using data::MessageStatus;
using data::PacketCodec;

namespace {

using test::awaitTask;
using test::Client;
using test::spinUntil;
using WsJson = test::WsJson;

class SpeedRoadTest : public ::testing::Test {
protected:
    SpeedRoadTest() { backend.enableRelay(); }

    // Own messages of `client` in the chat, in sending order.
    static std::vector<MessageRow> inChat(Client& client, const QString& chatId) {
        std::vector<MessageRow> out;
        for (const MessageRow& m : client.messages())
            if (m.chatId == chatId) out.push_back(m);
        return out;
    }
    // How many times the relay logged each message id for the device.
    QHash<QString, int> loggedIds(const QString& deviceId, bool receipts) {
        QHash<QString, int> out;
        for (const WsJson& d : backend.wss().deliveries(deviceId))
            if ((d.value("priority", "") == "receipt") == receipts)
                ++out[QString::fromStdString(d.value("client_msg_id", ""))];
        return out;
    }

    test::TestBackend backend;
    test::FakeTime time;
};

TEST_F(SpeedRoadTest, SendsAnswerOnceStoredWhileTheRelayHoldsItsAcknowledgements) {
    Client alice(backend, time, QStringLiteral("alice"), QStringLiteral("a-dev"));
    Client bob(backend, time, QStringLiteral("bob"), QStringLiteral("b-dev"));
    const QString chatId = test::connectWithChat(alice, bob, QStringLiteral("Боб"));
    backend.wss().holdSendAcks(true);

    // The send call comes back while the relay still holds the acknowledgement.
    const ChatMessage first = awaitTask(alice.repo->sendTextMessage(chatId, QStringLiteral("первое")));
    EXPECT_EQ(first.status, MessageStatus::pending);
    ASSERT_TRUE(spinUntil([&] { return backend.wss().heldSendAcks() >= 1; }));
    EXPECT_EQ(alice.message(first.id)->status, MessageStatus::pending);

    // Three messages typed one after the other: each is its own message, stored at once, in order.
    MessageComposerModel composer;
    std::shared_ptr<ChatRepository> repo = alice.repo;
    composer.setSender([repo, chatId](QString text) -> QCoro::Task<bool> {
        co_await repo->sendTextMessage(chatId, text);
        co_return true;
    });
    const QStringList typed{QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")};
    for (const QString& text : typed) {
        composer.setText(text);
        composer.send();
    }
    EXPECT_EQ(composer.text(), QString()) << "the field is free after the third";
    ASSERT_TRUE(spinUntil([&] { return inChat(alice, chatId).size() == 4; }));
    const std::vector<MessageRow> stored = inChat(alice, chatId);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[size_t(i + 1)].body, typed[i]);
        EXPECT_EQ(stored[size_t(i + 1)].status, MessageStatus::pending);
    }

    // Five seconds with the acknowledgement held: every row still queued, none failed or timed out.
    time.advance(5000);
    EXPECT_EQ(alice.outbox().size(), 4u);
    for (const MessageRow& m : inChat(alice, chatId))
        EXPECT_NE(m.status, MessageStatus::failed) << m.body.toStdString();

    // The relay lets the acknowledgements go one by one: every message reaches Bob once, in order.
    ASSERT_TRUE(spinUntil([&] {
        backend.wss().releaseSendAcks();
        return bob.messages().size() == 4 && alice.outbox().empty();
    }));
    const std::vector<MessageRow> received = bob.messages();
    EXPECT_EQ(received[0].body, QStringLiteral("первое"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(received[size_t(i + 1)].body, typed[i]);
    const QHash<QString, int> logged = loggedIds(bob.deviceId, false);
    for (const MessageRow& m : stored) EXPECT_EQ(logged.value(m.id), 1) << m.body.toStdString();

    // A late acknowledgement after Bob's delivered receipt leaves the message delivered.
    const ChatMessage late = awaitTask(alice.repo->sendTextMessage(chatId, QStringLiteral("поздний")));
    ASSERT_TRUE(spinUntil([&] { return alice.message(late.id)->status == MessageStatus::delivered; }));
    ASSERT_EQ(alice.outbox().size(), 1u) << "its acknowledgement is still held";
    backend.wss().releaseSendAcks();
    ASSERT_TRUE(spinUntil([&] { return alice.outbox().empty(); }));
    awaitTask(alice.repo->database().run([](data::DbSession&) {}));
    EXPECT_EQ(alice.message(late.id)->status, MessageStatus::delivered);
}

// A text delivery from `from` in the direct chat with bob, as the relay logs it.
WsJson deliveryOf(const QString& from, const QString& id, const QByteArray& packet, const QString& conversation = {}) {
    const QString chat = conversation.isEmpty() ? directChatId(from, QStringLiteral("bob")) : conversation;
    return {{"from", {{"user_id", from.toStdString()}, {"device_id", (from + QStringLiteral("-other")).toStdString()}}},
            {"conversation_id", chat.toStdString()},
            {"kind", "direct"},
            {"client_msg_id", id.toStdString()},
            {"ciphertext", packet.toBase64().toStdString()},
            {"server_ts", 1'700'000'000'000},
            {"priority", "normal"}};
}

TEST_F(SpeedRoadTest, ABacklogIsAppliedInBatchesWithOneReceiptPerConversationAndBatch) {
    constexpr int kBacklog = 2000;
    backend.wss().addDevice(QStringLiteral("bob"), QStringLiteral("b-dev"));
    Client alice(backend, time, QStringLiteral("alice"), QStringLiteral("a-dev"));
    Client carol(backend, time, QStringLiteral("carol"), QStringLiteral("c-dev"));
    alice.connect();
    carol.connect();
    ASSERT_TRUE(spinUntil([&] { return alice.tvk->connected() && carol.tvk->connected(); }));

    // Real messages from both senders while Bob is away, then the rest of the backlog from their
    // other devices, a malformed one and one from a stranger in Alice's chat among them.
    QStringList realIds;
    for (Client* sender : {&alice, &carol}) {
        awaitTask(sender->repo->upsertContact(
            Contact{QStringLiteral("bob"), QStringLiteral("Боб"), std::nullopt, std::nullopt, false, false}));
        const QString chat = awaitTask(sender->repo->ensureDirectChat(QStringLiteral("bob")));
        for (int i = 0; i < 3; ++i)
            realIds << awaitTask(sender->repo->sendTextMessage(chat, QStringLiteral("привет %1").arg(i))).id;
    }
    ASSERT_TRUE(spinUntil([&] { return backend.wss().deliveries(QStringLiteral("b-dev")).size() == 6; }));
    const PacketCodec codec;
    QSet<QString> refused;
    for (int i = 6; i < kBacklog; ++i) {
        const QString from = i % 2 ? QStringLiteral("alice") : QStringLiteral("carol");
        const QString id = QStringLiteral("backlog-%1").arg(i);
        if (i == 700) {
            backend.wss().logDelivery(QStringLiteral("b-dev"), deliveryOf(from, id, QByteArray("ORV2{not json")));
            refused << id;
        } else if (i == 1300) {
            backend.wss().logDelivery(QStringLiteral("b-dev"),
                                      deliveryOf(QStringLiteral("mallory"), id,
                                                 codec.encodePacket(payloadToJson(TextPayload{QStringLiteral("hi")})),
                                                 directChatId(QStringLiteral("alice"), QStringLiteral("bob"))));
            refused << id;
        } else {
            backend.wss().logDelivery(
                QStringLiteral("b-dev"),
                deliveryOf(from, id, codec.encodePacket(payloadToJson(TextPayload{QStringLiteral("№%1").arg(i)}))));
        }
    }

    Client bob(backend, time, QStringLiteral("bob"), QStringLiteral("b-dev"));
    bob.connect();
    ASSERT_TRUE(spinUntil([&] { return backend.wss().ackedSeq(QStringLiteral("b-dev")) == kBacklog; }, 60'000));

    // Everything but the two refused is stored once.
    const std::vector<MessageRow> stored = bob.messages();
    EXPECT_EQ(stored.size(), size_t(kBacklog - 2));
    QSet<QString> ids;
    for (const MessageRow& m : stored) ids.insert(m.id);
    EXPECT_EQ(ids.size(), kBacklog - 2);
    for (const QString& id : refused) EXPECT_FALSE(ids.contains(id)) << id.toStdString();
    EXPECT_EQ(bob.seq, kBacklog);
    // Alice's chat: her 3 real messages and the odd-numbered backlog (7 to 1999); the stranger's is not counted.
    EXPECT_EQ(bob.chat(directChatId(QStringLiteral("alice"), QStringLiteral("bob")))->unread, 3 + 997);

    // The senders see their messages delivered; the receipts go per conversation and batch.
    ASSERT_TRUE(spinUntil([&] {
        for (Client* sender : {&alice, &carol})
            for (const QString& id : realIds)
                if (auto m = sender->message(id); m && m->status != MessageStatus::delivered) return false;
        return true;
    }));
    int receipts = 0;
    for (const char* device : {"a-dev", "c-dev"}) receipts += loggedIds(QString::fromLatin1(device), true).size();
    EXPECT_GE(receipts, 2);
    // One per conversation and batch, and another only where a batch's ids fill a receipt.
    qsizetype idBytes = 0;
    for (const MessageRow& m : stored) idBytes += m.id.toUtf8().size() + 3;
    EXPECT_LE(receipts, 2 * bob.seqWrites + int(idBytes / (kReceiptIdBytes / 2)))
        << "at most one per conversation and batch, and one per filled receipt";
    EXPECT_LT(bob.seqWrites, kBacklog / 4) << "acknowledged per batch, not per delivery";
}

}  // namespace
}  // namespace orvel::chats
