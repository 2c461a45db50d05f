/*
 * Runs system envelopes through the repository and checks what is stored and what is published.
 * Each test builds its envelope with systemEnvelope, hands it to the fixture's blocking apply,
 * then reads the rows back through the shared RepositoryKit. Plain system texts are kept in chats
 * such as sys:news, while privacy objects act on a direct chat and may also go out as a
 * PrivacyEvent. Listeners subscribe before the envelope is applied, and the tests wait for events,
 * which may arrive after apply returns.
 */
#include <gtest/gtest.h>

#include "ChatTestSupport.h"
#include "RepositoryKit.h"
#include "chats/repository/ChatErrors.h"

namespace orvel::chats {

using data::ChatKind;
using data::ChatRow;
using data::DeliveredEnvelope;
using data::MessageRow;
using data::MessageStatus;

namespace {

using test::awaitTask;
using test::systemEnvelope;

// A direct chat: privacy envelopes are addressed to it, and a plain system text sent to it is
// dropped.
const QString kSystemChat = QStringLiteral("dm:anya:me");

class SystemAndPrivacyTest : public ::testing::Test {
protected:
    // Blocks until the task ends and lets its exception through, which the EXPECT_THROW check on
    // malformed objects depends on.
    void apply(const DeliveredEnvelope& e) { awaitTask(kit.repo->applyIncomingMessage(e)); }
    // The inner text is pasted in unquoted, so a caller can pass an object or, with its own
    // quotes, a bare string.
    static QByteArray privacy(const char* inner) { return QByteArray(R"({"privacy":)") + inner + "}"; }
    test::RepositoryKit kit;
};

TEST_F(SystemAndPrivacyTest, SystemMessagesLandInSystemChats) {
    const QString longText = QStringLiteral("Бронь подтверждена. ") + QString(600, u'я');
    const QByteArray json = QByteArray(R"({"text":")") + longText.toUtf8() + "\"}";
    apply(systemEnvelope(json, QStringLiteral("sys1"), QStringLiteral("sys:bookings")));
    // The same id a second time must change nothing: one row remains and unread stays at 1.
    apply(systemEnvelope(json, QStringLiteral("sys1"), QStringLiteral("sys:bookings")));
    ASSERT_EQ(kit.messages().size(), 1u);
    const MessageRow m = kit.messages().front();
    // The opening words take 20 characters, so the text has 620 and is cut to those 20 plus 480 of
    // the repeated letter.
    EXPECT_EQ(m.body, longText.left(500));
    EXPECT_EQ(m.authorId, QStringLiteral("system"));
    EXPECT_EQ(m.status, MessageStatus::delivered);
    const ChatRow chat = *kit.chat(QStringLiteral("sys:bookings"));
    EXPECT_EQ(chat.title, QStringLiteral("Брони"));
    EXPECT_EQ(chat.kind, ChatKind::assistant);
    EXPECT_EQ(chat.unread, 1);
    EXPECT_EQ(chat.lastText, longText.left(500));
    EXPECT_TRUE(kit.transport->taken.isEmpty()) << "no receipt for system messages";

    apply(systemEnvelope(R"({"text":"Новости"})", QStringLiteral("sys2"), QStringLiteral("sys:news")));
    EXPECT_EQ(kit.chat(QStringLiteral("sys:news"))->title, QStringLiteral("Orvel"));

    // A pair of surrogates straddling the limit is not split.
    const QString emojis = QString(499, u'a') + QStringLiteral("😀😀");
    apply(systemEnvelope(QByteArray(R"({"text":")") + emojis.toUtf8() + "\"}", QStringLiteral("sys3"),
                         QStringLiteral("sys:news")));
    // 499 + 2 + 2 makes 503 UTF-16 units. A plain cut at 500 would keep half of the first emoji,
    // so the body ends one unit earlier.
    EXPECT_EQ(kit.message(QStringLiteral("sys3"))->body, QString(499, u'a'));

    // Blank text, a non-string text, a non-object, non-JSON and an invalid UTF-8 byte are ignored
    // without an exception. One id serves them all because none is stored.
    for (const char* bad : {R"({"text":"   "})", R"({"text":5})", R"([1])", "not json", "\xff"}) {
        apply(systemEnvelope(bad, QStringLiteral("bad"), QStringLiteral("sys:news")));
        EXPECT_FALSE(kit.message(QStringLiteral("bad"))) << bad;
    }
    apply(systemEnvelope(R"({"text":"чужой"})", QStringLiteral("sys4"), kSystemChat));
    EXPECT_FALSE(kit.message(QStringLiteral("sys4"))) << "system text stays in system chats";
}

TEST_F(SystemAndPrivacyTest, PrivacyDeleteRemovesValidIdsOfItsConversationAndIsPublished) {
    kit.addChat(kSystemChat, QStringLiteral("Аня"), QStringLiteral("anya"));
    kit.addChat(QStringLiteral("dm:bob:me"), QStringLiteral("Боб"), QStringLiteral("bob"));
    kit.addMessage(QStringLiteral("m0"), kSystemChat, QStringLiteral("anya"), MessageStatus::delivered,
                   1'700'000'000'000);
    kit.addMessage(QStringLiteral("m1"), kSystemChat, test::kMe, MessageStatus::pending, 1'700'000'000'100);
    kit.addOutboxRow(QStringLiteral("m1"), kSystemChat);
    kit.addMessage(QStringLiteral("bob1"), QStringLiteral("dm:bob:me"), test::kMe, MessageStatus::pending);
    kit.addOutboxRow(QStringLiteral("bob1"), QStringLiteral("dm:bob:me"));
    std::vector<PrivacyEvent> published;
    auto sub = kit.repo->privacyEvents().listen([&](const PrivacyEvent& e) { published.push_back(e); });

    apply(systemEnvelope(
        privacy(
            R"({"op":"delete","client_msg_ids":["m1","bad id",7,"bob1"],"client_msg_id":"m1","by":null,"ttl_s":5})"),
        QStringLiteral("p1"), kSystemChat, QStringLiteral("system:privacy")));
    EXPECT_FALSE(kit.message(QStringLiteral("m1")));
    EXPECT_TRUE(kit.message(QStringLiteral("bob1"))) << "another conversation's message stays";
    ASSERT_EQ(kit.outbox().size(), 1u);
    EXPECT_EQ(kit.outbox().front().messageId, QStringLiteral("bob1")) << "and so does its queued row";
    const ChatRow chat = *kit.chat(kSystemChat);
    // With m1 gone the chat preview falls back to m0, the newest message left, which is 100 ms
    // older.
    EXPECT_EQ(chat.lastText, QStringLiteral("текст m0"));
    EXPECT_EQ(chat.lastAuthor, std::nullopt);
    ASSERT_TRUE(test::spinUntil([&] { return !published.empty(); }));
    // Ids from the list come first, then the single client_msg_id, and the repeated m1 is kept.
    // "bad id" and 7 are filtered out, yet bob1 is passed on: the conversation limits which rows
    // are deleted, not what the event carries.
    EXPECT_EQ(published.front(), (PrivacyEvent{QStringLiteral("delete"),
                                               kSystemChat,
                                               {QStringLiteral("m1"), QStringLiteral("bob1"), QStringLiteral("m1")}}));

    apply(systemEnvelope(privacy(R"({"op":"viewed","client_msg_id":"m0"})"), QStringLiteral("p2"), kSystemChat,
                         QStringLiteral("system:privacy")));
    ASSERT_TRUE(test::spinUntil([&] { return published.size() == 2; }));
    EXPECT_EQ(published.back().op, QStringLiteral("viewed"));
    EXPECT_TRUE(kit.message(QStringLiteral("m0"))) << "viewed is only published";

    apply(systemEnvelope(privacy(R"({"op":"delete","client_msg_ids":["m0"]})"), QStringLiteral("p3"), kSystemChat));
    EXPECT_TRUE(kit.message(QStringLiteral("m0"))) << "only from the privacy sender";
}

TEST_F(SystemAndPrivacyTest, MalformedPrivacyObjectsFailWithoutChangingAnything) {
    kit.addChat(kSystemChat, QStringLiteral("Аня"), QStringLiteral("anya"));
    kit.addMessage(QStringLiteral("m1"), kSystemChat, QStringLiteral("anya"), MessageStatus::delivered);
    std::vector<PrivacyEvent> published;
    auto sub = kit.repo->privacyEvents().listen([&](const PrivacyEvent& e) { published.push_back(e); });
    // A known op with a wrongly typed field is an error, and m1 survives even in the second case,
    // where the id list itself is well formed.
    for (const char* inner :
         {R"({"op":"delete","client_msg_ids":"m1"})", R"({"op":"delete","client_msg_ids":["m1"],"by":5})"}) {
        SCOPED_TRACE(inner);
        EXPECT_THROW(
            apply(systemEnvelope(privacy(inner), QStringLiteral("p"), kSystemChat, QStringLiteral("system:privacy"))),
            MalformedEnvelopeError);
    }
    // An op that is unknown or not a string, or a privacy value that is not an object, is ignored
    // instead of raising an error.
    for (const char* inner : {R"({"op":"shred","client_msg_ids":["m1"]})", R"({"op":5})", R"("delete")"})
        EXPECT_NO_THROW(
            apply(systemEnvelope(privacy(inner), QStringLiteral("p"), kSystemChat, QStringLiteral("system:privacy"))));
    // Events can come late, so pending work is drained first; otherwise an empty list would prove
    // nothing.
    kit.store.settle();
    test::drainEvents();
    EXPECT_TRUE(published.empty());
    EXPECT_TRUE(kit.message(QStringLiteral("m1")));
}

}  // namespace
}  // namespace orvel::chats
