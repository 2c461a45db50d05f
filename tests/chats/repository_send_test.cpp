/*
 * Follows a message from the repository call through its stored row and outbox row to a fake
 * transport that can accept, hold or be offline. A send is answered with a pending message once it
 * is stored; a flush then hands the packet over, after which the message is sent and the outbox
 * row is gone. That happens in the background, so the tests wait with spinUntil or outboxIdle
 * before they judge rows, and they set the transport's mode before the step it has to affect. The
 * closing tests cover the TLS condition on construction and two helpers that reach the repository
 * through a provider container.
 */
#include <gtest/gtest.h>

#include "ChatTestSupport.h"
#include "RepositoryKit.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/payload/PacketReaders.h"
#include "chats/repository/ChatErrors.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "chats/repository/MessageValidation.h"
#include "chats/repository/RepositoryActions.h"

namespace orvel::chats {

using data::AppDatabase;
using data::Attachment;
using data::ChatMessage;
using data::ChatRow;
using data::DbDateTime;
using data::MessageRow;
using data::MessagesCompanion;
using data::MessageStatus;
using data::OutboundEnvelope;
using data::OutboxCompanion;
using data::OutboxRow;
using data::PacketCodec;
using data::PrivateMediaOptions;
using data::updateRows;

namespace {

using test::awaitTask;
using test::FakeTransport;

class RepositorySendTest : public ::testing::Test {
protected:
    // Starts the chat with 3 unread, so a later test can tell a kept count from one reset to 0.
    // The body runs after the members are initialized, so chatId is ready although it is declared
    // last.
    RepositorySendTest() { kit.addChat(chatId, QStringLiteral("Аня"), QStringLiteral("anya"), 3); }

    // The Russian text of the error a send fails with, or "" when it does not fail.
    template <class T>
    QString failureOf(QCoro::Task<T> task) {
        // Takes the task over and runs it to its end. Just the two chat error types become text;
        // another exception leaves the helper and fails the test.
        try {
            awaitTask(std::move(task));
        } catch (const ChatArgumentError& e) {
            return e.text();
        } catch (const ChatStateError& e) {
            return e.text();
        }
        return {};
    }

    test::RepositoryKit kit;
    const QString chatId = QStringLiteral("dm:anya:me");
};

TEST_F(RepositorySendTest, ValidationAndAMissingChatStoreNothing) {
    // Length is counted in UTF-16 units, not in visible characters: 4095 letters plus one emoji, a
    // pair of two units, make 4097, one over the limit.
    const struct {
        const char* name;
        QString chat;
        QString text;
        const char* error;
    } cases[] = {
        {"blank", chatId, QStringLiteral(" \n\t "), "Пустое сообщение"},
        {"4097 units", chatId, QString(4097, u'ж'), "Слишком длинное сообщение"},
        {"4097 units with a pair split at the end", chatId, QString(4095, u'a') + QStringLiteral("😀"),
         "Слишком длинное сообщение"},
        {"unknown chat", QStringLiteral("dm:nobody:me"), QStringLiteral("Привет"), "Чат не найден"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(kit.repo->sendTextMessage(c.chat, c.text)), QString::fromUtf8(c.error));
    }
    EXPECT_TRUE(kit.messages().empty());
    EXPECT_TRUE(kit.outbox().empty());
    EXPECT_TRUE(kit.transport->given.isEmpty());
    EXPECT_EQ(kit.chat(chatId)->lastAt, std::nullopt) << "the rolled-back chat update left no trace";
    // A caption has the same limit of 4096 units as a text but its own error message.
    EXPECT_EQ(failureOf(kit.repo->sendFileMessage(chatId, test::photoAttachment(), QString(4097, u'x'))),
              QStringLiteral("Слишком длинная подпись"));
    EXPECT_EQ(checkCaption(QStringLiteral("  подпись ")), QStringLiteral("подпись"));
    // A caption of spaces becomes empty and is accepted, while a blank text is refused above.
    EXPECT_EQ(checkCaption(QStringLiteral("   ")), QString());
}

TEST_F(RepositorySendTest, ATextIsAnsweredOnceStoredAndTheOutboxSendsItInTheBackground) {
    // Exactly the longest text allowed. With two spaces before it and one after, the input has
    // 4099 units, so the length must be judged after trimming.
    const QString text = QString(4096, u'ж');
    // Holding the packet keeps the message from becoming sent, so the pending state can be checked
    // without a race against the background flush.
    kit.transport->mode = FakeTransport::Mode::hold;
    const ChatMessage sent =
        awaitTask(kit.repo->sendTextMessage(chatId, QStringLiteral("  ") + text + QStringLiteral(" ")));
    EXPECT_EQ(sent.status, MessageStatus::pending) << "answered before the transport took it";
    EXPECT_EQ(kit.message(sent.id)->status, MessageStatus::pending);
    ASSERT_TRUE(test::spinUntil([&] { return kit.transport->heldCount() == 1; }));
    // The mode changes before the release, so that a packet offered after it is not held again.
    kit.transport->mode = FakeTransport::Mode::accept;
    kit.transport->release();
    ASSERT_TRUE(test::spinUntil([&] { return kit.outbox().empty(); }));
    // Read as soon as the outbox is empty, so the sent status must be written no later than the
    // row is removed.
    EXPECT_EQ(kit.message(sent.id)->status, MessageStatus::sent);
    EXPECT_EQ(sent.body, text);
    EXPECT_EQ(sent.authorId, test::kMe);
    EXPECT_EQ(sent.chatId, chatId);
    // The time comes from the kit's fake clock, which stands still here, so an exact comparison
    // holds.
    EXPECT_EQ(sent.sentAt.toQDateTime(), kit.time.now());
    EXPECT_EQ(sent.id.size(), 36);

    const ChatRow chat = *kit.chat(chatId);
    EXPECT_EQ(chat.lastText, text);
    EXPECT_EQ(chat.lastAuthor, QStringLiteral("Вы"));
    EXPECT_EQ(chat.lastAt, sent.sentAt);
    EXPECT_EQ(chat.hint, std::nullopt) << "a send clears the hint";
    EXPECT_EQ(chat.unread, 3) << "and keeps the unread count";
    EXPECT_TRUE(kit.outbox().empty());

    ASSERT_EQ(kit.transport->taken.size(), 1);
    const OutboundEnvelope& e = kit.transport->taken.first();
    // The envelope carries the id of the stored message, which ties the packet on the wire to its
    // row.
    EXPECT_EQ(e.clientMsgId, sent.id);
    EXPECT_EQ(e.conversationId, chatId);
    EXPECT_EQ(e.priority, QStringLiteral("normal"));
    EXPECT_EQ(test::payloadOf(e), MessagePayload(TextPayload{text}));
}

TEST_F(RepositorySendTest, WithTheTransportDownTheMessageWaitsInTheOutbox) {
    kit.transport->mode = FakeTransport::Mode::offline;
    const ChatMessage waiting = awaitTask(kit.repo->sendTextMessage(chatId, QStringLiteral("Привет")));
    EXPECT_EQ(waiting.status, MessageStatus::pending);
    // Waits for the background attempt to end, so the row found below is one that outlived a
    // failed try and not one still waiting for its first.
    awaitTask(kit.repo->outboxIdle());
    ASSERT_EQ(kit.outbox().size(), 1u);
    const OutboxRow row = kit.outbox().front();
    EXPECT_EQ(row.messageId, waiting.id);
    EXPECT_EQ(row.chatId, chatId);
    EXPECT_EQ(row.createdAt, waiting.sentAt);
    // The row keeps the encoded packet, not the plain text, so the comparison encodes the same
    // payload again.
    EXPECT_EQ(row.payload, PacketCodec().encodePacket(payloadToJson(TextPayload{QStringLiteral("Привет")})));

    // The outbox wakes itself when the row falls due again.
    kit.transport->mode = FakeTransport::Mode::accept;
    // No flush is called here. Moving the clock by 2000 ms has to be enough to start the next
    // attempt, and the transport must accept by then.
    kit.time.advance(2000);
    ASSERT_TRUE(test::spinUntil([&] { return kit.message(waiting.id)->status == MessageStatus::sent; }));
    EXPECT_TRUE(kit.outbox().empty());
}

TEST_F(RepositorySendTest, ASendDuringARunningFlushIsSentByThatFlush) {
    kit.transport->mode = FakeTransport::Mode::hold;
    test::Watched<ChatMessage> first(kit.repo->sendTextMessage(chatId, QStringLiteral("раз")));
    // One held packet means that the first flush is under way and has not finished, which is the
    // state the second send has to meet.
    ASSERT_TRUE(test::spinUntil([&] { return kit.transport->heldCount() == 1; }));
    ASSERT_TRUE(first.done()) << "answered while its packet is on its way";
    test::Watched<ChatMessage> second(kit.repo->sendTextMessage(chatId, QStringLiteral("два")));
    ASSERT_TRUE(test::spinUntil([&] { return second.done(); }));
    const ChatMessage queued = second.get();
    EXPECT_EQ(queued.status, MessageStatus::pending) << "its own flush found one running";

    // Without this change before the release, the second packet would be held in its turn and the
    // outbox would not empty.
    kit.transport->mode = FakeTransport::Mode::accept;
    kit.transport->release();
    ASSERT_TRUE(test::spinUntil([&] { return kit.outbox().empty(); }));
    // The returned message is a snapshot from the moment of storing. It stays pending, while the
    // rows read from the database below are sent.
    EXPECT_EQ(first.get().status, MessageStatus::pending);
    for (const MessageRow& m : kit.messages(chatId)) EXPECT_EQ(m.status, MessageStatus::sent) << m.body.toStdString();
    ASSERT_EQ(kit.transport->taken.size(), 2);
    // Two packets in all, with the queued one second: the running flush picked up the new row
    // after the first and sent neither twice.
    EXPECT_EQ(kit.transport->taken[1].clientMsgId, queued.id);
}

TEST_F(RepositorySendTest, AFileMessageStoresItsAttachmentAndPreview) {
    Attachment photo = test::photoAttachment();
    photo.privateOptions = PrivateMediaOptions{.viewOnce = true};
    const ChatMessage sent = awaitTask(kit.repo->sendFileMessage(chatId, photo));
    // Without a caption the body is empty, and the chat's preview is made from the attachment and
    // its view-once option instead.
    EXPECT_EQ(sent.body, QString());
    EXPECT_EQ(sent.attachment, photo);
    EXPECT_EQ(kit.chat(chatId)->lastText, QStringLiteral("Фото · 1 просмотр"));
    EXPECT_EQ(kit.message(sent.id)->attachment, attachmentJsonText(photo));
    awaitTask(kit.repo->outboxIdle());
    ASSERT_EQ(kit.transport->taken.size(), 1);
    const OutboundEnvelope& e = kit.transport->taken.first();
    EXPECT_EQ(e.mediaRefs, QStringList{photo.id});
    ASSERT_TRUE(e.privateOptions);
    // The dump holds just the option that was set; the others are left out and not written as
    // false.
    EXPECT_EQ(e.privateOptions->dump(), R"({"view_once":true})");

    // The preview and the author label are stored in the language active during the send, so the
    // switch has to come before the second call. The caption " кот " is trimmed and joins the
    // preview.
    test::LanguageScope english(AppStrings::english());
    awaitTask(kit.repo->sendFileMessage(chatId, test::photoAttachment(QStringLiteral("abcdef0123")),
                                        QStringLiteral(" кот ")));
    EXPECT_EQ(kit.chat(chatId)->lastText, QStringLiteral("Photo · кот"));
    EXPECT_EQ(kit.chat(chatId)->lastAuthor, QStringLiteral("You"));
}

TEST_F(RepositorySendTest, RetryBringsAFailedMessageBack) {
    kit.transport->mode = FakeTransport::Mode::offline;
    const ChatMessage waiting = awaitTask(kit.repo->sendTextMessage(chatId, QStringLiteral("ещё раз")));
    awaitTask(kit.repo->outboxIdle());
    {
        AppDatabase& d = kit.db();
        const QString id = waiting.id;
        // Writes the state of a given-up message by hand: status failed, 12 attempts and a next
        // attempt far ahead of the kit's clock. The outbox row itself stays, since it holds the
        // packet that the retry sends.
        awaitTask(d.run([&d, id](data::DbSession& s) {
            MessagesCompanion failed;
            failed.status = MessageStatus::failed;
            updateRows(s, d.messages, failed, d.messages.id().equals(id));
            OutboxCompanion later;
            later.attempts = qint64(12);
            later.nextAttemptAt = DbDateTime::fromMillis(4'000'000'000'000, true);
            updateRows(s, d.outbox, later, d.outbox.messageId().equals(id));
        }));
    }
    EXPECT_EQ(awaitTask(kit.repo->flushOutbox()), 0) << "not due";
    kit.transport->mode = FakeTransport::Mode::accept;
    // The status is checked right after this call without spinning, so the retry must make the row
    // due despite its far date and finish only once the message is sent.
    awaitTask(kit.repo->retryMessage(waiting.id));
    EXPECT_EQ(kit.message(waiting.id)->status, MessageStatus::sent);
    EXPECT_TRUE(kit.outbox().empty());
}

TEST(RepositoryConstruction, RefusesATransportWithoutPinnedTls) {
    test::TempStore store;
    auto transport = std::make_shared<FakeTransport>();
    transport->secure = false;
    try {
        ChatRepository repo(store.db, test::kMe, transport);
        ADD_FAILURE() << "an insecure transport was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Сообщения нельзя отправлять без TLS и привязки сертификата (ADR-0014).");
    }
    // The transport still reports itself as not secure. Being unavailable is what lets the
    // constructor accept it, so the refusal depends on both flags.
    transport->available = false;
    EXPECT_NO_THROW(ChatRepository(store.db, test::kMe, transport)) << "an unavailable transport carries nothing";
}

}  // namespace
}  // namespace orvel::chats

namespace orvel::chats {
namespace {

TEST(RepositoryActions, TheReceptionistCardIsAStoredTextFollowedByASignal) {
    test::RepositoryKit kit;
    const QString chat = QStringLiteral("dm:ivan:me");
    kit.addChat(chat, QStringLiteral("Иван"), QStringLiteral("ivan"));
    // The helper takes its repository from the container, and the override makes that the kit's
    // one, so the packets end up in the kit's transport.
    ProviderContainer container({chatRepositoryProvider.overrideWithValue(kit.repo)});
    const PayloadJson card = PayloadJson::parse(R"({"type":"secretary_card","topic":"счёт"})");
    test::awaitTask(deliverSecretaryCard(container, chat, QStringLiteral("Звонил Иван: про счёт"), card));
    // Checked with no further wait: the helper's task ends after both packets are taken, the text
    // first and the signal second.
    ASSERT_EQ(kit.transport->taken.size(), 2);
    EXPECT_EQ(test::payloadOf(kit.transport->taken[0]),
              MessagePayload(TextPayload{QStringLiteral("Звонил Иван: про счёт")}));
    EXPECT_EQ(test::payloadOf(kit.transport->taken[1]), MessagePayload(SignalPayload{card}));
    EXPECT_EQ(kit.transport->taken[1].conversationId, chat);
    ASSERT_EQ(kit.messages(chat).size(), 1u) << "only the text is stored";
    EXPECT_EQ(kit.messages(chat).front().status, MessageStatus::sent);
}

TEST(RepositoryActions, TheShellSeesEachChatsUnreadCount) {
    test::RepositoryKit kit;
    kit.addChat(QStringLiteral("a"), QStringLiteral("A"), std::nullopt, 2);
    kit.addChat(QStringLiteral("b"), QStringLiteral("B"));
    ProviderContainer container({chatRepositoryProvider.overrideWithValue(kit.repo)});
    const Provider<std::optional<std::vector<ChatUnread>>> unread(QStringLiteral("unread"), &chatUnreadsOf);
    // Empty until the provider has a first list, which lets the wait below tell "not loaded yet"
    // from "no chats".
    std::optional<std::vector<ChatUnread>> seen;
    auto sub = container.listen(
        unread, [&](const auto&, const std::optional<std::vector<ChatUnread>>& v) { seen = v; }, true);
    ASSERT_TRUE(test::spinUntil([&] { return seen.has_value(); }));
    std::vector<ChatUnread> chats = *seen;
    // Sorted by id so that the comparison does not depend on the order of the list. Chat "b" has
    // nothing unread and must still appear, with 0.
    std::sort(chats.begin(), chats.end(), [](const ChatUnread& x, const ChatUnread& y) { return x.id < y.id; });
    EXPECT_EQ(chats, (std::vector<ChatUnread>{{QStringLiteral("a"), 2}, {QStringLiteral("b"), 0}}));
}

}  // namespace
}  // namespace orvel::chats
