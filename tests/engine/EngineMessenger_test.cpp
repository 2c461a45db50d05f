/*
 * Exercises the two connected ends of an in-process messenger: what one end sends is queued and
 * handed to the other end's handler from the event loop, and the reply travels back the same way.
 * Nothing has happened yet when send() returns, so each test runs the loop, with spinUntil() or
 * flush(), before it looks at results. Message order, the single answer per message, handler
 * replacement and teardown are checked on this basis.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "ChannelHelpers.h"
#include "orvel/engine/BinaryMessenger.h"

namespace orvel::engine {
namespace {

using orvel::test::spinUntil;
using test::flush;

TEST(EngineMessenger, DeliversAndRepliesFromTheLoopNeverReentrantly) {
    EngineMessenger messenger;
    QStringList seen;
    bool inHandler = false;
    messenger.hostSide()->setMessageHandler("c", [&](const QByteArray& message, BinaryReply reply) {
        inHandler = true;
        seen << QString::fromUtf8(message);
        reply(message + "!");
        // The list holds just "hi" here; a reply delivered inline would already have added a
        // second entry.
        EXPECT_EQ(seen.size(), 1) << "the reply ran inside the handler";
        inHandler = false;
    });
    QByteArray answer;
    messenger.appSide()->send("c", "hi", [&](const QByteArray& reply) {
        EXPECT_FALSE(inHandler);
        answer = reply;
        seen << "reply";
    });
    EXPECT_TRUE(seen.isEmpty()) << "delivered during send()";
    ASSERT_TRUE(spinUntil([&] { return !answer.isEmpty(); }));
    EXPECT_EQ(answer, "hi!");
    EXPECT_EQ(seen, (QStringList{"hi", "reply"}));
}

TEST(EngineMessenger, EachEndHearsOnlyTheOtherEndInOrder) {
    EngineMessenger messenger;
    QStringList hostHeard, appHeard;
    // Both ends register the same name, so a message looped back to its sender would show up in
    // the wrong list.
    messenger.hostSide()->setMessageHandler("c", [&](const QByteArray& m, BinaryReply) { hostHeard << m; });
    messenger.appSide()->setMessageHandler("c", [&](const QByteArray& m, BinaryReply) { appHeard << m; });
    for (const char* m : {"1", "2", "3"}) messenger.appSide()->send("c", m);
    messenger.hostSide()->send("c", "back");
    flush(messenger.appSide());
    EXPECT_EQ(hostHeard, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(appHeard, (QStringList{"back"}));
}

TEST(EngineMessenger, EveryMessageIsAnsweredExactlyOnce) {
    struct Case {
        const char* name;
        BinaryMessageHandler handler;  // empty: no handler at all
        QByteArray expected;
    };
    // Shared between the handler that keeps its reply and the loop below, which answers it after
    // the handler has returned.
    auto stash = std::make_shared<std::vector<BinaryReply>>();
    const std::vector<Case> cases = {
        {"no handler answers empty", {}, {}},
        {"a second answer is dropped",
         [](const QByteArray&, BinaryReply reply) {
             reply("first");
             reply("second");
         },
         "first"},
        {"a dropped reply answers empty", [](const QByteArray&, BinaryReply) {}, {}},
        {"a throwing handler answers empty",
         [](const QByteArray&, BinaryReply) { throw std::runtime_error("boom"); },
         {}},
        {"a kept reply answers later",
         [stash](const QByteArray&, BinaryReply reply) { stash->push_back(std::move(reply)); }, "later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineMessenger messenger;
        if (c.handler) messenger.hostSide()->setMessageHandler("c", c.handler);
        QList<QByteArray> replies;
        messenger.appSide()->send("c", "m", [&](const QByteArray& r) { replies << r; });
        // The first flush runs the handler and delivers the immediate answers. Only then is a kept
        // reply available to call, and its answer needs the second flush.
        flush(messenger.appSide());
        for (auto& kept : *stash) kept("later");
        stash->clear();
        flush(messenger.appSide());
        // Counting the replies catches both a lost answer and a doubled one, which the content
        // alone would not show.
        ASSERT_EQ(replies.size(), 1);
        EXPECT_EQ(replies.front(), c.expected);
    }
}

TEST(EngineMessenger, HandlerMayReplaceItselfWhileRunning) {
    EngineMessenger messenger;
    QStringList heard;
    BinaryMessenger* host = messenger.hostSide();
    host->setMessageHandler("c", [&, host](const QByteArray& m, BinaryReply reply) {
        heard << "old:" + m;
        // The inner lambda refers to the test's own list, not to a copy inside the old handler, so
        // it stays valid once that handler is gone.
        host->setMessageHandler("c", [&](const QByteArray& m2, BinaryReply) { heard << "new:" + m2; });
        reply("ok");
    });
    messenger.appSide()->send("c", "1");
    messenger.appSide()->send("c", "2");
    flush(messenger.appSide());
    // Message 2 was queued before the replacement and still goes to the new handler: the handler
    // is looked up on delivery, not on sending.
    EXPECT_EQ(heard, (QStringList{"old:1", "new:2"}));
}

// The message is still queued when the scope closes. Here the sender gets no empty answer either,
// unlike when a handler drops its reply.
TEST(EngineMessenger, NothingRunsAfterTheMessengerIsGone) {
    bool handled = false, replied = false;
    {
        EngineMessenger messenger;
        messenger.hostSide()->setMessageHandler("c", [&](const QByteArray&, BinaryReply) { handled = true; });
        messenger.appSide()->send("c", "m", [&](const QByteArray&) { replied = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(handled);
    EXPECT_FALSE(replied);
}

}  // namespace
}  // namespace orvel::engine
