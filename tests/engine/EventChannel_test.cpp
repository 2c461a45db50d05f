/*
 * Runs a stream from a producer on the host end to a consumer on the application end and checks
 * how it starts, ends, is refused, replaced and torn down. A listen call travels to the producer's
 * handler, which receives a sink; what goes into the sink comes back to the consumer's callbacks
 * through the event loop. Streams records both sides. To prove that something was not sent, the
 * tests take over the consumer's channel name with a counter and flush the messenger.
 */
#include <gtest/gtest.h>

#include "ChannelHelpers.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::engine {
namespace {

using orvel::test::spinUntil;
using test::callAndWait;
using test::flush;

const QString kChannel = QStringLiteral("test/events");

// A producer on the host end and a consumer on the application end of one messenger.
struct Streams {
    // Declared first so that it is destroyed last: the channels and the sink below refer to its
    // ends.
    EngineMessenger messenger;
    std::unique_ptr<EventChannel> producer = std::make_unique<EventChannel>(messenger.hostSide(), kChannel);
    std::unique_ptr<EventChannel> consumer = std::make_unique<EventChannel>(messenger.appSide(), kChannel);

    // Producer side.
    std::unique_ptr<EventSink> sink;
    std::vector<EncodableValue> listens, cancels;
    // Consumer side.
    std::vector<EncodableValue> events;
    std::vector<PlatformException> errors;
    int done = 0;

    // Installs a recording handler. The sink is kept even when the stream is refused, so a test
    // can check that it no longer sends. The lambdas capture this, so a Streams object must stay
    // where it was created.
    void serve(std::optional<PlatformException> refusal = std::nullopt) {
        producer->setStreamHandler(
            StreamHandler{[this, refusal](const EncodableValue& args, std::unique_ptr<EventSink> s) {
                              listens.push_back(args);
                              sink = std::move(s);
                              return refusal;
                          },
                          [this](const EncodableValue& args) -> std::optional<PlatformException> {
                              cancels.push_back(args);
                              return std::nullopt;
                          }});
    }

    void listen(const EncodableValue& args) {
        consumer->listen(args, {[this](const EncodableValue& e) { events.push_back(e); },
                                [this](const PlatformException& e) { errors.push_back(e); }, [this] { ++done; }});
    }

    void listenAndWait(const EncodableValue& args) {
        // Comparing with the earlier count lets a second listen be awaited too. The handler stores
        // the sink in the same run as the arguments, so sink is set once the wait succeeds.
        const size_t before = listens.size();
        listen(args);
        ASSERT_TRUE(spinUntil([&] { return listens.size() > before; }));
    }

    // Counts what still reaches the consumer's end once the consumer stopped listening.
    std::shared_ptr<int> countStrayMessages() {
        auto count = std::make_shared<int>(0);
        // This replaces the consumer's own handler for the name, so events would no longer reach
        // its callbacks. The count is shared because the handler stays registered after this
        // function returns.
        messenger.appSide()->setMessageHandler(kChannel, [count](const QByteArray&, BinaryReply) { ++*count; });
        return count;
    }
};

TEST(EventChannel, EventsErrorsAndTheEndReachTheListener) {
    Streams s;
    s.serve();
    const EncodableValue args = EncodableMap{{"chat", int64_t(7)}};
    s.listenAndWait(args);
    EXPECT_TRUE(s.listens.front() == args);
    EXPECT_TRUE(s.consumer->isListening());

    s.sink->success(int32_t(1));
    s.sink->success(QStringLiteral("два"));
    s.sink->error("oops", QStringLiteral("went wrong"), EncodableList{true});
    // An error does not end the stream, so this event must still arrive.
    s.sink->success(int32_t(3));
    s.sink->endOfStream();
    ASSERT_TRUE(spinUntil([&] { return s.done == 1; }));
    EXPECT_EQ(s.events, (std::vector<EncodableValue>{int32_t(1), QStringLiteral("два"), int32_t(3)}));
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].code, "oops");
    EXPECT_EQ(s.errors[0].message, QStringLiteral("went wrong"));
    EXPECT_TRUE(s.errors[0].details == EncodableValue(EncodableList{true}));
    EXPECT_FALSE(s.consumer->isListening());

    // An ended stream sends nothing more, and there is nothing left to cancel.
    auto stray = s.countStrayMessages();
    s.sink->success(int32_t(4));
    s.sink->endOfStream();
    s.consumer->cancel();
    flush(s.messenger.appSide());
    EXPECT_EQ(*stray, 0);
    EXPECT_EQ(s.done, 1);
    EXPECT_TRUE(s.cancels.empty());
}

TEST(EventChannel, CancelReachesTheProducerAndSilencesTheSink) {
    Streams s;
    s.serve();
    s.listenAndWait("args");
    s.sink->success(int32_t(1));
    ASSERT_TRUE(spinUntil([&] { return s.events.size() == 1; }));

    s.consumer->cancel();
    // The consumer stops at once, before the producer has heard of it.
    EXPECT_FALSE(s.consumer->isListening());
    // The sink is silenced by the cancel call arriving at the producer, so the counter is
    // installed only after that.
    ASSERT_TRUE(spinUntil([&] { return s.cancels.size() == 1; }));
    EXPECT_TRUE(s.cancels.front() == EncodableValue("args")) << "cancel carries the listen arguments";

    auto stray = s.countStrayMessages();
    s.sink->success(int32_t(2));
    s.sink->error("late");
    s.sink->endOfStream();
    flush(s.messenger.appSide());
    EXPECT_EQ(*stray, 0);
    EXPECT_EQ(s.events.size(), 1u);
    EXPECT_TRUE(s.errors.empty());
    EXPECT_EQ(s.done, 0);
}

// Whatever stops a stream from starting reaches the consumer as one error, not as an end of
// stream, and leaves it not listening. The code tells a refusal, a missing handler and a thrown
// exception apart.
TEST(EventChannel, ListenThatCannotStartIsAStreamError) {
    struct Case {
        const char* name;
        std::function<void(Streams&)> setUp;
        QString code;
        std::string messageHas;
    };
    const std::vector<Case> cases = {
        {"refused by the producer",
         [](Streams& s) { s.serve(PlatformException("refused", QStringLiteral("not allowed"))); }, "refused",
         "not allowed"},
        {"no producer", [](Streams&) {}, "not_implemented", "not implemented"},
        {"producer throws",
         [](Streams& s) {
             s.producer->setStreamHandler(StreamHandler{
                 [](const EncodableValue&, std::unique_ptr<EventSink>) -> std::optional<PlatformException> {
                     throw std::runtime_error("cannot open");
                 },
                 {}});
         },
         "error", "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Streams s;
        c.setUp(s);
        // listenAndWait() does not fit here: without a recording handler no listen is ever
        // counted, and the wait would fail.
        s.listen({});
        ASSERT_TRUE(spinUntil([&] { return !s.errors.empty(); }));
        // Gives a second error the chance to arrive before the count is checked.
        flush(s.messenger.appSide());
        ASSERT_EQ(s.errors.size(), 1u);
        EXPECT_EQ(s.errors[0].code, c.code);
        ASSERT_TRUE(s.errors[0].message);
        EXPECT_NE(s.errors[0].message->toStdString().find(c.messageHas), std::string::npos);
        EXPECT_FALSE(s.consumer->isListening());
        EXPECT_EQ(s.done, 0);
        if (s.sink) {  // a refused stream's sink is dead
            auto stray = s.countStrayMessages();
            s.sink->success(int32_t(1));
            flush(s.messenger.appSide());
            EXPECT_EQ(*stray, 0);
        }
    }
}

TEST(EventChannel, SecondListenReplacesTheFirst) {
    Streams s;
    s.serve();
    s.listenAndWait(int32_t(1));
    // The second listen overwrites the stored sink, so the first one is moved out to be tried
    // afterwards.
    std::unique_ptr<EventSink> first = std::move(s.sink);
    s.listenAndWait(int32_t(2));
    // The producer is told to cancel the first stream, with that stream's own arguments, though
    // the consumer never called cancel().
    EXPECT_EQ(s.cancels, (std::vector<EncodableValue>{int32_t(1)}));
    EXPECT_EQ(s.listens, (std::vector<EncodableValue>{int32_t(1), int32_t(2)}));

    // The old sink is used first, so if it still worked, "old" would arrive ahead of "new" and the
    // final comparison would fail.
    first->success("old");
    s.sink->success("new");
    ASSERT_TRUE(spinUntil([&] { return !s.events.empty(); }));
    flush(s.messenger.appSide());
    EXPECT_EQ(s.events, (std::vector<EncodableValue>{"new"}));
}

TEST(EventChannel, DestroyedChannelsStopTheStream) {
    {
        SCOPED_TRACE("consumer destroyed");
        Streams s;
        s.serve();
        s.listenAndWait("a");
        // Destroying a listening consumer counts as a cancel, so the producer can release its
        // stream.
        s.consumer.reset();
        ASSERT_TRUE(spinUntil([&] { return s.cancels.size() == 1; }));
        auto stray = s.countStrayMessages();
        s.sink->success(int32_t(1));
        flush(s.messenger.appSide());
        EXPECT_EQ(*stray, 0);
    }
    {
        SCOPED_TRACE("producer destroyed");
        Streams s;
        s.serve();
        s.listenAndWait("a");
        s.producer.reset();
        // The test still owns the sink after its channel is gone. Using it must be harmless, and
        // the consumer is told neither of an event nor of an end.
        s.sink->success(int32_t(1));
        s.sink->endOfStream();
        flush(s.messenger.appSide());
        EXPECT_TRUE(s.events.empty());
        EXPECT_EQ(s.done, 0);
        s.consumer->cancel();  // answered "not implemented" now, quietly
        flush(s.messenger.appSide());
        EXPECT_TRUE(s.errors.empty());
    }
}

TEST(EventChannel, ProducerAnswersStrayCallsLikeAMethodChannel) {
    Streams s;
    s.serve();
    // A plain method channel on the same name can send calls that a consumer would not make, such
    // as a cancel without a listen.
    MethodChannel raw(s.messenger.appSide(), kChannel);
    auto cancel = callAndWait(raw, "cancel");
    const auto error = cancel->failure<PlatformException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "error");
    // With no stream active the cancel is refused before it gets to the handler.
    EXPECT_TRUE(s.cancels.empty());

    auto other = callAndWait(raw, "pause");
    EXPECT_TRUE(other->failure<MissingPluginException>());
}

}  // namespace
}  // namespace orvel::engine
