/*
 * Checks what becomes of delivered envelopes: which messages and chats are stored, how unread
 * counts and statuses change, and which receipts go back. The tests build envelopes, hand them to
 * the repository one at a time or as a run, then read the rows back and look at what the fake
 * transport took. Repository calls return tasks that must be awaited before rows are read. Signals
 * and watchers report later still, so tests settle the store or drain events before they count.
 * The clock is injected, which lets times be compared exactly.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ChatTestSupport.h"
#include "RepositoryKit.h"
#include "chats/repository/IdChunks.h"

namespace orvel::chats {

using data::AppDatabase;
using data::ChatKind;
using data::ChatRow;
using data::ChatsCompanion;
using data::ChatSummary;
using data::DeliveredEnvelope;
using data::DeliveryBatchOutcome;
using data::MessageRow;
using data::MessageStatus;
using data::OutboundEnvelope;
using data::parseStoredAttachment;
using data::updateRows;

namespace {

using test::awaitTask;
using test::envelopeOf;

// A direct conversation id names both participants, here Anya and the repository's own user. Who
// may write into a conversation is judged from it, so the tests below vary the id and the sender
// separately.
const QString kAnya = QStringLiteral("anya");
const QString kChat = QStringLiteral("dm:anya:me");

class IncomingTest : public ::testing::Test {
protected:
    // Waits for the task to end, so a test can read the stored rows on its next line.
    void apply(const DeliveredEnvelope& e) { awaitTask(kit.repo->applyIncomingMessage(e)); }
    // Receipts share the transport with other envelopes and are told apart by their priority. They
    // come in the order they were taken, and tests clear the transport's list when they want to
    // count from a certain point on.
    QList<OutboundEnvelope> receipts() const {
        QList<OutboundEnvelope> out;
        for (const OutboundEnvelope& e : kit.transport->taken)
            if (e.priority == u"receipt") out.append(e);
        return out;
    }
    test::RepositoryKit kit;
};

TEST_F(IncomingTest, ARepeatedDeliveryIsStoredAndAcknowledgedOnce) {
    const DeliveredEnvelope e = envelopeOf(TextPayload{QStringLiteral("Привет")}, QStringLiteral("m1"), kChat, kAnya);
    apply(e);
    // The same id arrives a second time. It must add no row, leave the unread count at 1 and send
    // no second receipt.
    apply(e);
    ASSERT_EQ(kit.messages().size(), 1u);
    const MessageRow m = kit.messages().front();
    EXPECT_EQ(m.status, MessageStatus::delivered);
    EXPECT_EQ(m.authorId, kAnya);
    // The message is dated by the server's time and not by the local clock.
    EXPECT_EQ(m.sentAt.toQDateTime(), e.serverTime);
    const ChatRow chat = *kit.chat(kChat);
    EXPECT_EQ(chat.unread, 1);
    EXPECT_EQ(chat.title, QStringLiteral("Новый собеседник")) << "a stranger's new conversation";
    EXPECT_EQ(chat.peerId, kAnya);
    EXPECT_EQ(chat.kind, ChatKind::personal);
    EXPECT_EQ(chat.lastText, QStringLiteral("Привет"));
    // A message from the peer leaves the author of the preview empty; a message of the user's own
    // sets it to "Вы", as a later test checks.
    EXPECT_EQ(chat.lastAuthor, std::nullopt);
    ASSERT_EQ(receipts().size(), 1);
    EXPECT_EQ(receipts().first().conversationId, kChat);
    EXPECT_EQ(test::payloadOf(receipts().first()),
              MessagePayload(ReceiptPayload{ReceiptKind::delivered, {QStringLiteral("m1")}}));
    EXPECT_TRUE(receipts().first().mediaRefs.isEmpty());
}

TEST_F(IncomingTest, KnownContactsNameTheirChatAndFilesPreviewTheirAttachment) {
    // The contact is known before the message comes, so the new chat takes the contact's name and
    // not the title given to strangers.
    kit.addContact(kAnya, QStringLiteral("Аня"));
    apply(envelopeOf(FilePayload{test::photoAttachment(), QStringLiteral("кот")}, QStringLiteral("f1"), kChat, kAnya));
    const ChatRow chat = *kit.chat(kChat);
    EXPECT_EQ(chat.title, QStringLiteral("Аня"));
    // The preview joins the kind of attachment and the caption, while the message body below holds
    // the caption alone.
    EXPECT_EQ(chat.lastText, QStringLiteral("Фото · кот"));
    const MessageRow m = *kit.message(QStringLiteral("f1"));
    EXPECT_EQ(m.body, QStringLiteral("кот"));
    EXPECT_EQ(parseStoredAttachment(m.attachment), test::photoAttachment());
}

TEST_F(IncomingTest, OwnCopiesFromOtherDevices) {
    // The chat starts with two unread, so the checks can show that an own copy neither raises the
    // count nor clears it.
    kit.addChat(kChat, QStringLiteral("Аня"), kAnya, 2);
    apply(envelopeOf(TextPayload{QStringLiteral("с телефона")}, QStringLiteral("own1"), kChat, test::kMe));
    const MessageRow copy = *kit.message(QStringLiteral("own1"));
    // An own copy is known to have been sent and no more: it gets the status sent, where a peer's
    // message would be stored as delivered.
    EXPECT_EQ(copy.status, MessageStatus::sent);
    const ChatRow chat = *kit.chat(kChat);
    EXPECT_EQ(chat.lastAuthor, QStringLiteral("Вы"));
    EXPECT_EQ(chat.unread, 2);
    EXPECT_TRUE(receipts().isEmpty());

    // Being the sender is not enough to have a copy stored: a group and a direct chat between two
    // other people are both turned away. The conversation id also serves as the message id here,
    // so the lookup asks for exactly that message.
    for (const char* conversation : {"group:7", "dm:anya:bob"}) {
        apply(envelopeOf(TextPayload{QStringLiteral("x")}, QString::fromLatin1(conversation),
                         QString::fromLatin1(conversation), test::kMe));
        EXPECT_FALSE(kit.message(QString::fromLatin1(conversation))) << conversation;
    }
    // If this receipt counted, reading the chat on another device would make the user's own
    // message look as if the peer had read it.
    apply(
        envelopeOf(ReceiptPayload{ReceiptKind::read, {QStringLiteral("own1")}}, QStringLiteral("r"), kChat, test::kMe));
    EXPECT_EQ(kit.message(QStringLiteral("own1"))->status, MessageStatus::sent) << "own receipts are ignored";
}

TEST_F(IncomingTest, ReceiptsOnlyRaiseOwnMessagesOfTheirConversation) {
    kit.addChat(kChat, QStringLiteral("Аня"), kAnya);
    kit.addChat(QStringLiteral("dm:bob:me"), QStringLiteral("Боб"), QStringLiteral("bob"));
    // A receipt can move a status up from pending through sent and delivered to read, and skipping
    // a step is allowed: a read receipt takes sent straight to read. It does not move one down, so
    // "r" stays read after a late delivered receipt. A failed message stays failed. The last two
    // rows name a message that Anya wrote herself and one from a different chat; neither may
    // change.
    const struct {
        const char* id;
        const char* chat;
        const char* author;
        MessageStatus before;
        ReceiptKind receipt;
        MessageStatus after;
    } cases[] = {
        {"p", "dm:anya:me", "me", MessageStatus::pending, ReceiptKind::delivered, MessageStatus::delivered},
        {"s", "dm:anya:me", "me", MessageStatus::sent, ReceiptKind::read, MessageStatus::read},
        {"d", "dm:anya:me", "me", MessageStatus::delivered, ReceiptKind::read, MessageStatus::read},
        {"r", "dm:anya:me", "me", MessageStatus::read, ReceiptKind::delivered, MessageStatus::read},
        {"f", "dm:anya:me", "me", MessageStatus::failed, ReceiptKind::read, MessageStatus::failed},
        {"theirs", "dm:anya:me", "anya", MessageStatus::delivered, ReceiptKind::read, MessageStatus::delivered},
        {"other-chat", "dm:bob:me", "me", MessageStatus::sent, ReceiptKind::read, MessageStatus::sent},
    };
    // The messages are stored before the first receipt is applied and checked after the last one,
    // so a receipt that changed a message it does not name would be noticed.
    for (const auto& c : cases)
        kit.addMessage(QString::fromLatin1(c.id), QString::fromLatin1(c.chat), QString::fromLatin1(c.author), c.before);
    int n = 0;
    // Each receipt also names an id that does not exist. It has to be skipped without keeping the
    // known id from being updated. The receipts all come from Anya in her own chat, which is why
    // the message in Bob's chat must not move.
    for (const auto& c : cases)
        apply(envelopeOf(ReceiptPayload{c.receipt, {QString::fromLatin1(c.id), QStringLiteral("unknown")}},
                         QStringLiteral("rc%1").arg(++n), kChat, kAnya));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(kit.message(QString::fromLatin1(c.id))->status, c.after);
    }
    EXPECT_TRUE(receipts().isEmpty()) << "receipts are not acknowledged";
    EXPECT_EQ(kit.messages().size(), std::size(cases)) << "receipts are not stored";
}

TEST_F(IncomingTest, StrangersCannotWriteIntoOtherPeoplesConversations) {
    kit.addChat(kChat, QStringLiteral("Аня"), kAnya);
    // The system chat exists beforehand, so Anya's message is refused because of the kind of
    // conversation and not because the chat is absent.
    kit.addChat(QStringLiteral("sys:bookings"), QStringLiteral("Брони"), std::nullopt, 0, ChatKind::assistant);
    kit.addMessage(QStringLiteral("mine"), kChat, test::kMe, MessageStatus::sent);
    // Each row breaks the match between conversation and sender in another way. Mallory names the
    // right chat but is not the peer in it, and "dm:anya:me:x" has one part too many to be a
    // direct id.
    const struct {
        const char* name;
        const char* conversation;
        const char* sender;
    } cases[] = {
        {"someone else's direct chat", "dm:alice:bob", "alice"},
        {"posing as the peer", "dm:anya:me", "mallory"},
        {"no sender", "dm:anya:me", ""},
        {"a system chat", "sys:bookings", "anya"},
        {"the assistant chat", "orvel", "anya"},
        {"not a direct id", "dm:anya:me:x", "anya"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("x%1").arg(++n);
        apply(envelopeOf(TextPayload{QStringLiteral("взлом")}, id, QString::fromUtf8(c.conversation),
                         QString::fromUtf8(c.sender)));
        EXPECT_FALSE(kit.message(id));
        // The same sender then tries a read receipt for the user's own message. That is a separate
        // way to change data, so storing no text is not proof enough.
        apply(envelopeOf(ReceiptPayload{ReceiptKind::read, {QStringLiteral("mine")}}, id + u'r',
                         QString::fromUtf8(c.conversation), QString::fromUtf8(c.sender)));
    }
    // The count is still that of the two chats set up above: a refused message does not create its
    // conversation either.
    EXPECT_EQ(kit.chats().size(), 2u);
    EXPECT_EQ(kit.message(QStringLiteral("mine"))->status, MessageStatus::sent);
    // The refused senders get no receipt, not even a delivered one.
    EXPECT_TRUE(kit.transport->taken.isEmpty());
}

TEST_F(IncomingTest, SignalsArePublishedLaterAndNeverStored) {
    std::vector<IncomingSignal> seen;
    auto sub = kit.repo->incomingSignals().listen([&](const IncomingSignal& s) { seen.push_back(s); });
    const PayloadJson invite = PayloadJson::parse(R"({"type":"invite","call":"c1"})");
    apply(envelopeOf(SignalPayload{invite}, QStringLiteral("s1"), kChat, kAnya));
    EXPECT_TRUE(seen.empty()) << "not inside the call that applies it";
    // Listeners are called later from the event loop, so the test has to let events run until the
    // signal comes through.
    ASSERT_TRUE(test::spinUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), (IncomingSignal{kChat, invite, kAnya}));
    apply(envelopeOf(SignalPayload{invite}, QStringLiteral("s2"), kChat, test::kMe));
    // A wrongly published signal would also arrive late. Settling the store and draining events
    // gives it the chance to appear, otherwise a count of 1 would prove nothing.
    kit.store.settle();
    test::drainEvents();
    EXPECT_EQ(seen.size(), 1u) << "own signals from other devices are ignored";
    EXPECT_TRUE(kit.messages().empty());
    // A signal in a conversation that is not stored yet does not create a chat row.
    EXPECT_TRUE(kit.chats().empty());
}

TEST_F(IncomingTest, UnreadablePacketsAreDroppedAndAcknowledged) {
    DeliveredEnvelope garbage = envelopeOf(TextPayload{QStringLiteral("x")}, QStringLiteral("g1"), kChat, kAnya);
    // A readable packet is the four characters "ORV2" followed by a JSON object of a known shape.
    // In order, these are too short for the prefix, carry a wrong prefix, break off inside the
    // JSON, name an unknown kind, hold bytes that are not valid UTF-8, and give the caption as a
    // number.
    const QList<QByteArray> packets = {
        QByteArray("ORV"),
        QByteArray("XXXX{\"text\":{\"body\":\"x\"}}"),
        QByteArray("ORV2{\"text\":"),
        QByteArray("ORV2{\"seen\":{}}"),
        QByteArray("ORV2\xff\xfe"),
        QByteArray("ORV2{\"file\":{\"id\":\"0123abcd-ef\",\"name\":\"a\",\"size\":1},\"caption\":7}"),
    };
    for (const QByteArray& packet : packets) {
        // The bytes alone are replaced. Sender and conversation stay acceptable, so the packet is
        // what gets the envelope dropped.
        garbage.bytes = packet;
        // Applying has to end normally: a packet that can never be read is finished with, not
        // reported as a failure. No receipt goes to the sender.
        EXPECT_NO_THROW(apply(garbage)) << packet.toStdString();
    }
    EXPECT_TRUE(kit.messages().empty());
    EXPECT_TRUE(kit.transport->taken.isEmpty());
}

TEST_F(IncomingTest, AMissingServerTimeDatesTheMessageOnArrival) {
    DeliveredEnvelope e = envelopeOf(TextPayload{QStringLiteral("когда?")}, QStringLiteral("t1"), kChat, kAnya);
    // A time of zero milliseconds stands for a missing one. Taken literally it would date the
    // message to 1970 and put it before everything else in the chat.
    e.serverTime = QDateTime::fromMSecsSinceEpoch(0);
    apply(e);
    EXPECT_EQ(kit.message(QStringLiteral("t1"))->sentAt.toQDateTime(), kit.time.now());
    EXPECT_EQ(kit.chat(kChat)->lastAt->toQDateTime(), kit.time.now());
}

TEST_F(IncomingTest, MarkChatReadMarksOnceAndSendsOneReceipt) {
    // The count says 3 although just two messages are waiting, a1 and a2. Marking must set it to
    // 0; subtracting what was marked would leave 1.
    kit.addChat(kChat, QStringLiteral("Аня"), kAnya, 3);
    kit.addMessage(QStringLiteral("a1"), kChat, kAnya, MessageStatus::delivered, 1'700'000'000'001);
    kit.addMessage(QStringLiteral("a2"), kChat, kAnya, MessageStatus::delivered, 1'700'000'000'002);
    // This one is read already and must not be named in the receipt again. The user's own m1 must
    // keep its status, since reading a chat says nothing about whether the peer has read it.
    kit.addMessage(QStringLiteral("a0"), kChat, kAnya, MessageStatus::read, 1'700'000'000'000);
    kit.addMessage(QStringLiteral("m1"), kChat, test::kMe, MessageStatus::sent);
    awaitTask(kit.repo->markChatRead(kChat));
    EXPECT_EQ(kit.chat(kChat)->unread, 0);
    EXPECT_EQ(kit.message(QStringLiteral("a1"))->status, MessageStatus::read);
    EXPECT_EQ(kit.message(QStringLiteral("a2"))->status, MessageStatus::read);
    EXPECT_EQ(kit.message(QStringLiteral("m1"))->status, MessageStatus::sent);
    ASSERT_EQ(receipts().size(), 1);
    const auto receipt = std::get<ReceiptPayload>(*test::payloadOf(receipts().first()));
    EXPECT_EQ(receipt.kind, ReceiptKind::read);
    // The order of ids inside a receipt is not part of what is checked, so they are sorted before
    // comparing.
    QStringList ids = receipt.messageIds;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"a1", "a2"}));

    // Everything already read: the count goes to 0 and nothing is sent.
    AppDatabase& d = kit.db();
    // Raises the count directly, with no message left to read, so that the count and the statuses
    // disagree.
    awaitTask(d.run([&d](data::DbSession& s) {
        ChatsCompanion c;
        c.unread = qint64(4);
        updateRows(s, d.chats, c, d.chats.id().equals(kChat));
    }));
    awaitTask(kit.repo->markChatRead(kChat));
    EXPECT_EQ(kit.chat(kChat)->unread, 0);
    EXPECT_EQ(receipts().size(), 1);

    // A chat read already is not written again: its watchers do not run.
    int chatReads = 0;
    // Watches both tables a mark could write to, so a rerun of this query shows that something was
    // written, even if the values stayed the same.
    const data::WatchHandle watch = d.watch<qint64>(
        {QStringLiteral("chats"), QStringLiteral("messages")}, [&d](data::DbSession& s) { return s.count(d.chats); },
        [&chatReads](const qint64&) { ++chatReads; });
    // The empty run serves as a barrier: once it has been through the database, the watch has
    // delivered its first result and the count starts from 1.
    awaitTask(d.run([](data::DbSession&) {}));
    ASSERT_EQ(chatReads, 1);
    awaitTask(kit.repo->markChatRead(kChat));
    // The same barrier again, so that a rerun caused by the mark would have been counted before
    // the check.
    awaitTask(d.run([](data::DbSession&) {}));
    EXPECT_EQ(chatReads, 1);
    EXPECT_EQ(receipts().size(), 1);
}

// Marking a chat read looks from its unread bound on: a message sent before the newest one read
// that arrives after the mark lowers the bound, and the next mark finds it; a chat read already
// writes nothing again.
TEST_F(IncomingTest, AMessageSentBeforeTheLastReadOneAndArrivingLaterIsStillMarkedRead) {
    // Sent 400 seconds after the message that arrives next. Once this one is read, a search that
    // began after its time would pass over the older arrival.
    apply(envelopeOf(TextPayload{QStringLiteral("новое")}, QStringLiteral("new"), kChat, kAnya, 1'700'000'500'000));
    awaitTask(kit.repo->markChatRead(kChat));
    ASSERT_EQ(kit.message(QStringLiteral("new"))->status, MessageStatus::read);
    apply(envelopeOf(TextPayload{QStringLiteral("старое")}, QStringLiteral("old"), kChat, kAnya, 1'700'000'100'000));
    EXPECT_EQ(kit.chat(kChat)->unread, 1);
    // Forgets the receipts sent so far, so the single receipt counted below belongs to the second
    // mark.
    kit.transport->taken.clear();
    awaitTask(kit.repo->markChatRead(kChat));
    EXPECT_EQ(kit.message(QStringLiteral("old"))->status, MessageStatus::read);
    EXPECT_EQ(kit.chat(kChat)->unread, 0);
    ASSERT_EQ(receipts().size(), 1);
    EXPECT_EQ(test::payloadOf(receipts().first()),
              MessagePayload(ReceiptPayload{ReceiptKind::read, {QStringLiteral("old")}}));
}

TEST_F(IncomingTest, ManyUnreadMakeSeveralBoundedReadReceiptsThatNameEachOnce) {
    kit.addChat(kChat, QStringLiteral("Аня"), kAnya, 5000);
    AppDatabase& d = kit.db();
    QStringList all;
    // The number is padded to eight digits so that sorting the ids as text gives their numeric
    // order. The sorted list can then be compared directly with this one. At 36 characters each,
    // the 5000 ids come to 180,000 characters, far more than one receipt below 8 KiB could carry.
    for (int i = 0; i < 5000; ++i) all << QStringLiteral("%1-aaaa-bbbb-cccc-dddddddddddd").arg(i, 8, 10, QChar(u'0'));
    // The rows are written straight into the table in a single transaction. Nothing passes through
    // delivery, so no delivered receipts mix with the read receipts examined below.
    awaitTask(d.transaction([&d, all](data::DbSession& s) {
        for (int i = 0; i < all.size(); ++i)
            data::insertRow(s, d.messages,
                            data::messagesCompanionForInsert(all[i], kChat, kAnya, QStringLiteral("т"),
                                                             data::DbDateTime::fromMillis(1'700'000'000'000 + i, false),
                                                             MessageStatus::delivered));
    }));
    awaitTask(kit.repo->markChatRead(kChat));
    const QList<OutboundEnvelope> sent = receipts();
    ASSERT_GT(sent.size(), 1);
    QStringList named;
    for (const OutboundEnvelope& e : sent) {
        EXPECT_LT(e.packet.size(), 8 * 1024) << "each receipt stays small";
        const auto receipt = std::get<ReceiptPayload>(*test::payloadOf(e));
        EXPECT_EQ(receipt.kind, ReceiptKind::read);
        named << receipt.messageIds;
    }
    named.sort();
    // Comparing the sorted lists finds an id lost between two chunks as well as one named twice.
    EXPECT_EQ(named, all) << "every unread id once";
    // An empty list gives no chunk at all, so there is no receipt that names nothing.
    EXPECT_EQ(receiptChunks({}).size(), 0u);
    // An id of 10,000 characters is over the size bound by itself. It still gets a chunk of its
    // own instead of being dropped or holding up the split.
    EXPECT_EQ(receiptChunks({QString(10'000, QChar(u'x'))}).size(), 1u) << "a long id goes alone";
}

TEST_F(IncomingTest, ReceiptsNeedAnAvailableTransportAndNeverFail) {
    // While the transport is unavailable the receipt is not even handed over. In offline mode it
    // is handed over but not accepted, and applying the message must still succeed.
    kit.transport->available = false;
    apply(envelopeOf(TextPayload{QStringLiteral("1")}, QStringLiteral("u1"), kChat, kAnya));
    EXPECT_TRUE(kit.transport->given.isEmpty()) << "not kept for later";
    kit.transport->available = true;
    kit.transport->mode = test::FakeTransport::Mode::offline;
    apply(envelopeOf(TextPayload{QStringLiteral("2")}, QStringLiteral("u2"), kChat, kAnya));
    // One envelope handed over in total: the receipt for u1 was not made up for once the transport
    // came back.
    EXPECT_EQ(kit.transport->given.size(), 1);
    EXPECT_EQ(kit.chat(kChat)->unread, 2);
}

// A run read ahead by this repository is applied as read; one read by another (another user's) is read
// again, so its own checks hold.
TEST_F(IncomingTest, ARunReadAheadIsAppliedAsReadAndOneReadByAnotherRepositoryIsReadAgain) {
    const std::vector<DeliveredEnvelope> run{
        envelopeOf(TextPayload{QStringLiteral("раз")}, QStringLiteral("m1"), kChat, kAnya, 1'700'000'100'000),
        envelopeOf(TextPayload{QStringLiteral("два")}, QStringLiteral("m2"), kChat, kAnya, 1'700'000'200'000),
    };
    // Works on the same database but for a different user, who takes no part in the conversation
    // between Anya and this user.
    auto other = std::make_shared<ChatRepository>(kit.store.db, QStringLiteral("someone-else"), kit.transport, kit.time,
                                                  kit.time);
    // Used as it stands, the other repository's reading would reject both messages. Two stored
    // rows therefore show that this repository read the envelopes itself.
    DeliveryBatchOutcome outcome = awaitTask(kit.repo->applyIncomingBatch(run, other->readIncomingAhead(run)));
    EXPECT_EQ(outcome.consumed, 2);
    EXPECT_EQ(kit.messages().size(), 2u) << "read again: for the other user Anya may not write here";

    const std::vector<DeliveredEnvelope> next{
        envelopeOf(TextPayload{QStringLiteral("три")}, QStringLiteral("m3"), kChat, kAnya, 1'700'000'300'000)};
    // Here the reading comes from the repository that applies it, so the envelope does not have to
    // be read a second time.
    outcome = awaitTask(kit.repo->applyIncomingBatch(next, kit.repo->readIncomingAhead(next)));
    EXPECT_EQ(outcome.consumed, 1);
    ASSERT_EQ(kit.messages().size(), 3u);
    EXPECT_EQ(kit.messages().back().body, QStringLiteral("три"));
}

// Envelopes read as they arrived on another thread: this repository's readings are applied as read
// (even when the bytes are no longer readable), another user's are read again, a message without a
// server time is dated when applied, and a run applied again reads its envelopes anew.
TEST_F(IncomingTest, EnvelopesReadOffTheUiThreadAreAppliedAsReadOrReadAgain) {
    auto other = std::make_shared<ChatRepository>(kit.store.db, QStringLiteral("someone-else"), kit.transport, kit.time,
                                                  kit.time);
    std::vector<DeliveredEnvelope> run{
        envelopeOf(TextPayload{QStringLiteral("раз")}, QStringLiteral("m1"), kChat, kAnya, 1'700'000'100'000),
        envelopeOf(TextPayload{QStringLiteral("два")}, QStringLiteral("m2"), kChat, kAnya, 1'700'000'200'000),
        envelopeOf(TextPayload{QStringLiteral("три")}, QStringLiteral("m3"), kChat, kAnya),
    };
    // Has no server time, and its reading is made on the other thread. The date must still come
    // from the clock when the message is applied.
    run[2].serverTime = QDateTime::fromMSecsSinceEpoch(0);
    const std::shared_ptr<const data::EnvelopeDecoder> mine = kit.repo->envelopeDecoder();
    const std::shared_ptr<const data::EnvelopeDecoder> theirs = other->envelopeDecoder();
    // Decoding has to work without the repository's own thread. The test touches the envelopes
    // again after the join, so the two threads do not use them at the same time.
    std::thread reader([&] {
        run[0].decoded = mine->decode(run[0]);
        run[1].decoded = theirs->decode(run[1]);
        run[2].decoded = mine->decode(run[2]);
    });
    reader.join();
    // From here on the text of m1 exists only in its reading. If the bytes were read again, the
    // message would be dropped and one of the three rows would be missing.
    run[0].bytes = QByteArrayLiteral("garbage");
    DeliveryBatchOutcome outcome = awaitTask(kit.repo->applyIncomingBatch(run, kit.repo->readIncomingAhead(run)));
    EXPECT_EQ(outcome.consumed, 3);
    ASSERT_EQ(kit.messages().size(), 3u) << "another user's reading is not used: Anya may write here";
    ASSERT_TRUE(kit.message(QStringLiteral("m1")));
    EXPECT_EQ(kit.message(QStringLiteral("m1"))->body, QStringLiteral("раз")) << "applied as it was read";
    EXPECT_EQ(kit.message(QStringLiteral("m3"))->sentAt.toQDateTime(), kit.time.now());

    // The readings do not serve a second time. The first envelope is now judged by its garbage
    // bytes and dropped, yet it counts as consumed, so a run with an unreadable envelope still
    // gets through to its end.
    outcome = awaitTask(kit.repo->applyIncomingBatch(run, kit.repo->readIncomingAhead(run)));
    EXPECT_EQ(outcome.consumed, 3) << "read anew: the garbage is dropped, the rest are repeats";
    EXPECT_EQ(kit.messages().size(), 3u);
}

TEST_F(IncomingTest, ARunIsOneTransactionWithOneDeliveredReceiptPerConversation) {
    const QString bobChat = QStringLiteral("dm:bob:me");
    // Bob's message sits between Anya's, and the last envelope repeats the first. Receipts must
    // therefore be gathered by conversation across the whole run, and a repeat has to be noticed
    // within the transaction that stored the original.
    const std::vector<DeliveredEnvelope> run{
        envelopeOf(TextPayload{QStringLiteral("раз")}, QStringLiteral("m1"), kChat, kAnya, 1'700'000'100'000),
        envelopeOf(TextPayload{QStringLiteral("от Боба")}, QStringLiteral("b1"), bobChat, QStringLiteral("bob")),
        envelopeOf(TextPayload{QStringLiteral("два")}, QStringLiteral("m2"), kChat, kAnya, 1'700'000'200'000),
        envelopeOf(TextPayload{QStringLiteral("раз")}, QStringLiteral("m1"), kChat, kAnya, 1'700'000'100'000),
    };
    int chatListRuns = 0;
    auto watch = kit.repo->watchChatList([&](const std::vector<ChatSummary>&) { ++chatListRuns; });
    // Lets the watcher's first result arrive before the starting value is taken, so that it is not
    // counted as caused by the run.
    kit.store.settle();
    const int before = chatListRuns;
    const DeliveryBatchOutcome outcome = awaitTask(kit.repo->applyIncomingBatch(run));
    kit.store.settle();
    EXPECT_EQ(outcome.consumed, 4);
    EXPECT_FALSE(outcome.failure);
    EXPECT_EQ(chatListRuns - before, 1) << "the chat list runs its query once for the run";
    EXPECT_EQ(kit.messages().size(), 3u);
    EXPECT_EQ(kit.chat(kChat)->unread, 2) << "the repeated delivery is not counted";
    // The repeated m1 comes last in the run, but it is older and stored already, so it does not
    // take the preview back from m2.
    EXPECT_EQ(kit.chat(kChat)->lastText, QStringLiteral("два"));
    ASSERT_TRUE(kit.chat(bobChat));
    EXPECT_EQ(kit.chat(bobChat)->unread, 1) << "each chat of the run keeps its own count";
    EXPECT_EQ(kit.chat(bobChat)->lastText, QStringLiteral("от Боба"));
    ASSERT_EQ(receipts().size(), 2);
    EXPECT_EQ(receipts()[0].conversationId, kChat);
    // One receipt names both of Anya's messages, with m1 in it once despite its two deliveries.
    // Conversations follow the order in which they first appear in the run.
    EXPECT_EQ(test::payloadOf(receipts()[0]),
              MessagePayload(ReceiptPayload{ReceiptKind::delivered, {QStringLiteral("m1"), QStringLiteral("m2")}}));
    EXPECT_EQ(test::payloadOf(receipts()[1]),
              MessagePayload(ReceiptPayload{ReceiptKind::delivered, {QStringLiteral("b1")}}));
}

// A chat the user looks at stores its arrivals read: no unread count rises, and one read receipt
// names them; any other chat, a chat shown but not looked at, or one no longer shown counts them.
TEST_F(IncomingTest, ArrivalsIntoTheChatTheUserLooksAtAreStoredRead) {
    // Three states that differ in two things: whether the handle from showChat is still held, and
    // what its callback answers. Arrivals are stored read when the handle is held and the callback
    // says yes.
    enum class Shown { lookedAt, notLookedAt, letGo };
    const struct {
        const char* name;
        Shown shown;
    } cases[] = {
        {"looked at", Shown::lookedAt}, {"shown, not looked at", Shown::notLookedAt}, {"let go", Shown::letGo}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one database, so names carry a number to keep them apart.
        const QString chat = QStringLiteral("dm:anya%1:me").arg(round);
        const QString author = QStringLiteral("anya%1").arg(round);
        const QString bob = QStringLiteral("bob%1").arg(round);
        const QString bobChat = QStringLiteral("dm:bob%1:me").arg(round);
        // Takes the round by reference, and the round is raised before the first call. In the
        // first round the chat is "dm:anya0:me" but the message is "m1-1". The numbers differ by
        // one, which does no harm, because the value stays the same for the rest of the round.
        const auto id = [&](const char* name) { return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(round); };
        ++round;
        kit.addChat(chat, QStringLiteral("Аня"), author, 2);
        kit.addChat(bobChat, QStringLiteral("Боб"), bob, 0);
        // The let-go case would answer yes if it were asked. Its arrivals must count as unread
        // because the handle is gone, not because of the answer.
        bool looking = c.shown != Shown::notLookedAt;
        int asked = 0;
        // The chat counts as shown for as long as this handle lives; resetting it ends that.
        std::shared_ptr<const void> shown = kit.repo->showChat(chat, [&] {
            ++asked;
            return looking;
        });
        if (c.shown == Shown::letGo) shown.reset();
        // The chat row's counts as every commit leaves them.
        std::vector<qint64> counts;
        AppDatabase& db = kit.db();
        const data::WatchHandle watch = db.watch<qint64>(
            {QStringLiteral("chats")},
            [&db, chat](data::DbSession& s) {
                // Reads the chat's own row, or -1 when there is none. The value is collected after
                // each commit that touches the table.
                const auto rows = data::selectRows(s, db.chats, {db.chats.id().equals(chat), {}, 1});
                return rows.empty() ? qint64(-1) : rows.front().unread;
            },
            [&counts](const qint64& n) { counts.push_back(n); });
        kit.store.settle();
        // Clears what the setup may have sent, so the receipts below come from this run.
        kit.transport->taken.clear();
        const std::vector<DeliveredEnvelope> run{
            envelopeOf(TextPayload{QStringLiteral("раз")}, id("m1"), chat, author, 1'700'000'100'000),
            envelopeOf(TextPayload{QStringLiteral("от Боба")}, id("b1"), bobChat, bob),
            envelopeOf(TextPayload{QStringLiteral("с телефона")}, id("own"), chat, test::kMe, 1'700'000'150'000),
            envelopeOf(TextPayload{QStringLiteral("два")}, id("m2"), chat, author, 1'700'000'200'000),
        };
        const DeliveryBatchOutcome outcome = awaitTask(kit.repo->applyIncomingBatch(run));
        kit.store.settle();
        test::drainEvents();
        EXPECT_EQ(outcome.consumed, 4);
        const bool read = c.shown == Shown::lookedAt;
        // The run holds two messages from the peer for this chat, yet the callback is asked once.
        // The answer holds for the whole run, so one run cannot store some arrivals read and
        // others unread.
        EXPECT_EQ(asked, c.shown == Shown::letGo ? 0 : 1) << "asked once, as the run begins";
        const MessageStatus arrived = read ? MessageStatus::read : MessageStatus::delivered;
        EXPECT_EQ(kit.message(id("m1"))->status, arrived);
        EXPECT_EQ(kit.message(id("m2"))->status, arrived);
        EXPECT_EQ(kit.message(id("own"))->status, MessageStatus::sent) << "an own copy is the user's own";
        EXPECT_EQ(kit.message(id("b1"))->status, MessageStatus::delivered) << "another chat";
        // Two were unread before. If the user is looking, the two arrivals add nothing and the
        // count stays at 2; otherwise it becomes 2 + 2 = 4. The own copy is not counted in either
        // case.
        EXPECT_EQ(kit.chat(chat)->unread, read ? 2 : 4) << "the two unread before stay for the screen to mark";
        EXPECT_EQ(kit.chat(chat)->lastText, QStringLiteral("два"));
        // Storing the arrivals as unread and marking them read in a second commit would end at the
        // same count, but a 4 would show up in between and fail here.
        for (const qint64 n : counts) EXPECT_LE(n, read ? 2 : 4) << "no commit showed the arrivals unread";
        ASSERT_EQ(receipts().size(), 2);
        EXPECT_EQ(receipts()[0].conversationId, chat);
        EXPECT_EQ(
            test::payloadOf(receipts()[0]),
            MessagePayload(ReceiptPayload{read ? ReceiptKind::read : ReceiptKind::delivered, {id("m1"), id("m2")}}));
        EXPECT_EQ(test::payloadOf(receipts()[1]), MessagePayload(ReceiptPayload{ReceiptKind::delivered, {id("b1")}}));
        looking = false;
    }
}

// A backlog in several runs, its chat closed or looked at: the count and the statuses the user sees
// after it, and after the chat is opened, with every message named once by a receipt of its kind.
TEST_F(IncomingTest, UnreadCountsAfterABacklogWithTheChatClosedAndOpen) {
    constexpr int kRuns = 3, kRun = 300;
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        const QString author = open ? QStringLiteral("olga") : QStringLiteral("oleg");
        const QString chat = QStringLiteral("dm:%1:me").arg(author);
        // A chat read before: the backlog starts from nothing unread.
        kit.addChat(chat, author, author, 0);
        // Marks the chat read while it is still empty, so the backlog meets a chat that has been
        // marked before and not a fresh one.
        awaitTask(kit.repo->markChatRead(chat));
        std::shared_ptr<const void> shown = open ? kit.repo->showChat(chat, [] { return true; }) : nullptr;
        kit.transport->taken.clear();
        QStringList all;
        for (int r = 0; r < kRuns; ++r) {
            std::vector<DeliveredEnvelope> run;
            for (int i = 0; i < kRun; ++i) {
                const int n = r * kRun + i;
                // Padding the number to four digits makes text order equal to the order of
                // creation, so sorted receipt ids can be compared with this list.
                all << QStringLiteral("%1-%2").arg(author).arg(n, 4, 10, QChar(u'0'));
                // Each run sent before the one that came ahead of it, as a relay may hand them over.
                run.push_back(envelopeOf(TextPayload{QStringLiteral("№%1").arg(n)}, all.last(), chat, author,
                                         1'700'000'000'000 + (kRuns - r) * 10'000 + i));
            }
            ASSERT_EQ(awaitTask(kit.repo->applyIncomingBatch(run)).consumed, kRun);
        }
        kit.store.settle();
        test::drainEvents();
        // With the chat closed the three runs leave 3 × 300 = 900 unread; with the chat open,
        // none.
        EXPECT_EQ(kit.chat(chat)->unread, open ? 0 : kRuns * kRun);
        // Collects the ids from the receipts of one kind that the transport holds at the time of
        // the call. After the list is cleared it therefore reports what was sent since.
        const auto named = [&](ReceiptKind kind) {
            QStringList ids;
            for (const OutboundEnvelope& e : receipts()) {
                const auto receipt = std::get<ReceiptPayload>(*test::payloadOf(e));
                if (receipt.kind == kind) ids << receipt.messageIds;
            }
            ids.sort();
            return ids;
        };
        EXPECT_EQ(named(ReceiptKind::delivered), open ? QStringList() : all);
        EXPECT_EQ(named(ReceiptKind::read), open ? all : QStringList());
        kit.transport->taken.clear();
        awaitTask(kit.repo->markChatRead(chat));
        EXPECT_EQ(kit.chat(chat)->unread, 0);
        // For the closed chat, opening it sends read receipts for the 900 messages, including
        // those older than the ones from the first run. For the open chat they went out on
        // arrival, and a second naming would be a repeat.
        EXPECT_EQ(named(ReceiptKind::read), open ? QStringList() : all) << "opening reads what is left";
        for (const MessageRow& m : kit.messages(chat)) EXPECT_EQ(m.status, MessageStatus::read) << m.id.toStdString();
    }
}

TEST_F(IncomingTest, ADeliveryThatFailsInARunIsRefusedAloneAndTheOnesBeforeItStay) {
    // The store refuses one message; a malformed privacy object fails before any write.
    AppDatabase& db = kit.repo->database();
    // The trigger makes SQLite refuse the insert of one particular id, which gives a real failure
    // inside the transaction. It is temporary, so it belongs to this connection and does not
    // become part of the stored schema.
    awaitTask(db.run([](data::DbSession& s) {
        s.connection().executeUncached(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.id = 'boom' BEGIN SELECT "
                           "RAISE(ABORT, 'refused'); END"));
    }));
    const QString borisChat = QStringLiteral("dm:boris:me");
    const DeliveredEnvelope malformed =
        test::systemEnvelope(R"({"privacy":{"op":"delete","client_msg_ids":5}})", QStringLiteral("p1"), kChat,
                             QStringLiteral("system:privacy"));
    struct Case {
        const char* what;
        DeliveredEnvelope bad;
    };
    // The second case aims at a conversation that has no chat yet. If the message fails, the chat
    // row made for it must be undone as well, or an empty chat would remain in the list.
    const Case cases[] = {
        {"store failure", envelopeOf(TextPayload{QStringLiteral("x")}, QStringLiteral("boom"), kChat, kAnya)},
        {"store failure in the chat it would make",
         envelopeOf(TextPayload{QStringLiteral("x")}, QStringLiteral("boom"), borisChat, QStringLiteral("boris"))},
        {"malformed privacy object", malformed},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString first = QStringLiteral("first%1").arg(n);
        const QString after = QStringLiteral("after%1").arg(n++);
        // In the first round the chat does not exist yet and the count starts at 0. Later rounds
        // find what earlier ones left, so the check below compares with this value and not with a
        // fixed number.
        const qint64 unread = kit.chat(kChat) ? kit.chat(kChat)->unread : 0;
        const DeliveryBatchOutcome outcome = awaitTask(
            kit.repo->applyIncomingBatch({envelopeOf(TextPayload{QStringLiteral("до")}, first, kChat, kAnya), c.bad,
                                          envelopeOf(TextPayload{QStringLiteral("после")}, after, kChat, kAnya)}));
        // The first message is consumed, the failing one is not, and the run stops there. The
        // third message is not tried even though it is sound, so nothing is applied ahead of the
        // envelope that failed.
        EXPECT_EQ(outcome.consumed, 1) << c.what;
        EXPECT_TRUE(outcome.failure) << c.what;
        EXPECT_TRUE(kit.message(first)) << c.what;
        EXPECT_FALSE(kit.message(QStringLiteral("boom"))) << c.what;
        EXPECT_FALSE(kit.message(after)) << c.what << ": left for the replay";
        // The first message's unread count survives the failure: undoing the bad envelope must not
        // undo the one applied before it in the same run.
        EXPECT_EQ(kit.chat(kChat)->unread, unread + 1) << c.what;
        EXPECT_FALSE(kit.chat(borisChat)) << c.what << ": the chat goes with its message";
    }
}

}  // namespace
}  // namespace orvel::chats
