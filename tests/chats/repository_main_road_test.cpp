// The main road end to end: two signed-in clients, each with its own identity, encrypted database,
// realtime connection and device lookup, talking through the test backend's relay.

#include <gtest/gtest.h>

#include "RoadClient.h"

namespace orvel::chats {

using data::ChatMessage;
using data::ChatRow;
using data::MessageRow;
using data::MessageStatus;

namespace {

using test::awaitTask;
using test::Client;
using test::spinUntil;
namespace ws = test::ws;

// Every status a message of A's showed, in order, without repeats.
struct StatusLog {
    std::vector<MessageStatus> of(const QString& id) const {
        std::vector<MessageStatus> out;
        for (const auto& [m, s] : seen)
            if (m == id && (out.empty() || out.back() != s)) out.push_back(s);
        return out;
    }
    std::vector<std::pair<QString, MessageStatus>> seen;
};

class MainRoadTest : public ::testing::Test {
protected:
    MainRoadTest() { backend.enableRelay(); }

    // Lets fake time pass in small steps while the real work is quiet (timers set meanwhile fire too)
    // until `done`, at most 10 s of it.
    bool advanceUntil(const std::function<bool()>& done) { return test::advanceWhenQuiet(time, done, 10000); }

    test::TestBackend backend;
    test::FakeTime time;
};

TEST_F(MainRoadTest, AMessageIsDeliveredReadAndSurvivesARelayOutage) {
    Client alice(backend, time, QStringLiteral("alice"), QStringLiteral("a-dev"));
    Client bob(backend, time, QStringLiteral("bob"), QStringLiteral("b-dev"));
    const QString chatId = test::connectWithChat(alice, bob, QStringLiteral("Боб"));
    ASSERT_EQ(chatId, QStringLiteral("dm:alice:bob"));
    StatusLog log;
    auto watch = alice.repo->watchChatMessages(chatId, [&](const std::vector<ChatMessage>& list) {
        for (const ChatMessage& m : list) log.seen.emplace_back(m.id, m.status);
    });

    // A writes; B stores the message and acknowledges delivery; B opens the chat and reads it.
    const ChatMessage hello = awaitTask(alice.repo->sendTextMessage(chatId, QStringLiteral("Привет")));
    EXPECT_EQ(hello.status, MessageStatus::pending) << "answered once stored";
    ASSERT_TRUE(spinUntil([&] { return bob.message(hello.id).has_value(); }));
    const MessageRow received = *bob.message(hello.id);
    EXPECT_EQ(received.body, QStringLiteral("Привет"));
    EXPECT_EQ(received.authorId, QStringLiteral("alice"));
    EXPECT_EQ(received.chatId, chatId);
    const ChatRow bobsChat = *bob.chat(chatId);
    EXPECT_EQ(bobsChat.title, QStringLiteral("Новый собеседник"));
    EXPECT_EQ(bobsChat.peerId, QStringLiteral("alice"));
    EXPECT_EQ(bobsChat.unread, 1);
    ASSERT_TRUE(spinUntil([&] { return alice.message(hello.id)->status == MessageStatus::delivered; }));
    awaitTask(bob.repo->markChatRead(chatId));
    EXPECT_EQ(bob.chat(chatId)->unread, 0);
    ASSERT_TRUE(spinUntil([&] { return alice.message(hello.id)->status == MessageStatus::read; }));
    awaitTask(alice.repo->database().run([](data::DbSession&) {}));  // the watcher has seen every change
    EXPECT_EQ(log.of(hello.id), (std::vector<MessageStatus>{MessageStatus::pending, MessageStatus::sent,
                                                            MessageStatus::delivered, MessageStatus::read}));

    // The relay goes away for A: its next connection opens but gets no welcome until it is back.
    backend.wss().pushScript({ws::hold(), ws::automatic()});
    const int before = backend.wss().connectionCount();
    for (int i = 0; i < backend.wss().connectionCount(); ++i)
        if (backend.wss().connection(i).deviceId == alice.deviceId) backend.wss().dropConnection(i);
    ASSERT_TRUE(spinUntil([&] { return !alice.tvk->connected(); }));
    time.advance(1000);  // the first reconnect delay
    ASSERT_TRUE(spinUntil([&] { return backend.wss().connectionCount() == before + 1; }));

    const ChatMessage waiting = awaitTask(alice.repo->sendTextMessage(chatId, QStringLiteral("Ты тут?")));
    EXPECT_EQ(waiting.status, MessageStatus::pending);
    ASSERT_EQ(alice.outbox().size(), 1u);
    EXPECT_EQ(alice.outbox().front().messageId, waiting.id);
    EXPECT_FALSE(bob.message(waiting.id));

    // Back: the connection is welcomed, the outbox wakes when the row is due and the message arrives.
    backend.wss().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return alice.tvk->connected(); }));
    ASSERT_TRUE(advanceUntil([&] { return bob.message(waiting.id).has_value(); }));
    ASSERT_TRUE(spinUntil([&] { return alice.message(waiting.id)->status == MessageStatus::delivered; }));
    awaitTask(bob.repo->markChatRead(chatId));
    ASSERT_TRUE(spinUntil([&] { return alice.message(waiting.id)->status == MessageStatus::read; }));

    // Nothing lost, nothing twice.
    EXPECT_TRUE(alice.outbox().empty());
    ASSERT_EQ(bob.messages().size(), 2u);
    EXPECT_EQ(bob.messages()[0].id, hello.id);
    EXPECT_EQ(bob.messages()[1].id, waiting.id);
    EXPECT_EQ(alice.messages().size(), 2u);
    EXPECT_EQ(backend.wss().deliveries(bob.deviceId).size(), 2);
    ASSERT_TRUE(spinUntil([&] { return backend.wss().ackedSeq(bob.deviceId) == 2; }));
    EXPECT_EQ(bob.seq, 2);
    EXPECT_EQ(log.of(waiting.id).front(), MessageStatus::pending);
    EXPECT_EQ(log.of(waiting.id).back(), MessageStatus::read);
}

}  // namespace
}  // namespace orvel::chats
