/*
 * Sends method calls from the application end to the host end of a real messenger and checks what
 * the caller receives: a value, a PlatformException for an error answer, a MissingPluginException
 * when nothing handles the call, or a CodecError when bytes cannot be written or read. Calls
 * complete from the event loop, so tests start one and then spin the loop until its outcome is
 * filled in. Where the number or the raw bytes of replies matter, they bypass the channel and talk
 * to the messenger directly.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "ChannelHelpers.h"
#include "CodecBytes.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::engine {
namespace {

using orvel::test::spinUntil;
using test::B;
using test::callAndWait;
using test::flush;
using test::Outcome;

const QString kMethodChannel = QStringLiteral("test/methods");

// Both ends of one channel over a real messenger.
struct Channels {
    // Comes first so that it outlives both channels, which hold pointers to its ends.
    EngineMessenger messenger;
    // The channels are held by pointer so that a test can destroy one end while the other, or a
    // pending call, lives on.
    std::unique_ptr<MethodChannel> app = std::make_unique<MethodChannel>(messenger.appSide(), kMethodChannel);
    std::unique_ptr<MethodChannel> host = std::make_unique<MethodChannel>(messenger.hostSide(), kMethodChannel);
    int handled = 0;

    // A host handler that counts the calls it gets and answers null.
    void countCalls() {
        host->setMethodCallHandler([this](const MethodCall&, std::unique_ptr<MethodResult> r) {
            ++handled;
            r->success();
        });
    }
};

TEST(MethodChannel, CallReachesTheOtherSideAndItsAnswerComesBack) {
    Channels c;
    std::optional<MethodCall> seen;
    c.host->setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        seen = call;
        result->success(EncodableMap{{"echo", call.arguments}});
    });
    const EncodableValue args = EncodableMap{{"text", QStringLiteral("Привет")}, {"n", int64_t(5)}};
    auto out = test::startCall(*c.app, "send", args);
    // Invoking only queues the call; the handler first runs when the loop does.
    EXPECT_FALSE(seen) << "handled inside invoke()";
    ASSERT_TRUE(spinUntil([&] { return out->done; }));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "send");
    EXPECT_TRUE(seen->arguments == args);
    ASSERT_FALSE(out->error);
    EXPECT_TRUE(out->value == EncodableValue(EncodableMap{{"echo", args}}));
}

// Four ways of having nobody to answer look the same to the caller: a MissingPluginException whose
// text names the method.
TEST(MethodChannel, NothingToHandleACallMeansNotImplemented) {
    const std::vector<std::pair<const char*, std::function<void(Channels&)>>> cases = {
        {"no handler set", [](Channels&) {}},
        {"handler removed",
         [](Channels& c) {
             c.host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
             // Setting an empty handler removes the earlier one. If the old handler stayed in
             // place, the call would succeed and the test would fail.
             c.host->setMethodCallHandler({});
         }},
        {"channel destroyed",
         [](Channels& c) {
             c.host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
             // The destructor has to unregister the handler as well, since the messenger lives on.
             c.host.reset();
         }},
        {"handler declines the method",
         [](Channels& c) {
             c.host->setMethodCallHandler(
                 [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->notImplemented(); });
         }},
    };
    for (const auto& [name, setUp] : cases) {
        SCOPED_TRACE(name);
        Channels c;
        setUp(c);
        auto out = callAndWait(*c.app, "open");
        const auto missing = out->failure<MissingPluginException>();
        ASSERT_TRUE(missing);
        EXPECT_NE(std::string(missing->what()).find("not implemented"), std::string::npos) << missing->what();
        EXPECT_NE(std::string(missing->what()).find("open"), std::string::npos) << missing->what();
    }
}

// The form for methods a host may leave out: nothing handling the call answers none, without an
// exception; an answer and an error answer come back as from invoke().
TEST(MethodChannel, CallIfHandledAnswersNoneForNotImplemented) {
    struct Case {
        const char* name;
        MethodCallHandler handler;
        bool answered;
        const char* errorCode;
    };
    const Case cases[] = {
        {"no handler set", {}, false, nullptr},
        {"handler declines", [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->notImplemented(); }, false,
         nullptr},
        {"an answer", [](const MethodCall& call, std::unique_ptr<MethodResult> r) { r->success(call.arguments); }, true,
         nullptr},
        {"an error answer", [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->error("denied"); }, false,
         "denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channels channels;
        if (c.handler) channels.host->setMethodCallHandler(c.handler);
        bool done = false;
        std::optional<EncodableValue> answer;
        std::exception_ptr error;
        // A coroutine lambda reads its captures from the closure object, not from its own frame.
        // The closure is therefore a named local that is still alive when the coroutine resumes in
        // the loop below.
        auto run = [&]() -> QCoro::Task<void> {
            try {
                answer = co_await channels.app->invokeIfHandled(QStringLiteral("open"), int64_t(7));
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        auto task = run();
        ASSERT_TRUE(spinUntil([&] { return done; }));
        // An error answer leaves this empty too; only the exception checked below tells it from a
        // call nobody handled.
        EXPECT_EQ(answer.has_value(), c.answered);
        if (c.answered) {
            EXPECT_TRUE(*answer == EncodableValue(int64_t(7)));
        }
        if (!c.errorCode) {
            EXPECT_FALSE(error);
            continue;
        }
        // Borrows Outcome just for its typed access to a stored exception.
        Outcome failed;
        failed.error = error;
        const auto platform = failed.failure<PlatformException>();
        ASSERT_TRUE(platform);
        EXPECT_EQ(platform->code, QString::fromLatin1(c.errorCode));
    }
}

// Whatever goes wrong in a handler still gives the caller a PlatformException. An explicit error
// keeps its code, message and details; an exception or an unencodable answer becomes "error"; a
// result destroyed unanswered becomes "no_reply".
TEST(MethodChannel, HandlerFailuresBecomeErrorEnvelopes) {
    struct Case {
        const char* name;
        MethodCallHandler handler;
        QString code;
        std::optional<QString> message;
        EncodableValue details;
    };
    // Holds the result past the handler's return. It is shared because the handler and the timer
    // callback both need it.
    auto kept = std::make_shared<std::unique_ptr<MethodResult>>();
    // A message that was not given must come back as nullopt, not as an empty string. A thrown int
    // has no what() text, hence the fixed wording in that case. The byte 0xff occurs in no valid
    // UTF-8 text, so that answer fails when it is encoded.
    const std::vector<Case> cases = {
        {"an error answer",
         [](const MethodCall&, std::unique_ptr<MethodResult> r) {
             r->error("denied", QStringLiteral("no access"), EncodableMap{{"why", "banned"}});
         },
         "denied", QStringLiteral("no access"), EncodableMap{{"why", "banned"}}},
        {"an error answer without message",
         [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->error("gone"); },
         "gone",
         std::nullopt,
         {}},
        {"a standard exception",
         [](const MethodCall&, std::unique_ptr<MethodResult>) { throw std::runtime_error("boom"); },
         "error",
         QStringLiteral("boom"),
         {}},
        {"a non-standard exception",
         [](const MethodCall&, std::unique_ptr<MethodResult>) { throw 42; },
         "error",
         QStringLiteral("unknown error"),
         {}},
        {"an answer that cannot be encoded",
         [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(std::string("\xff")); },
         "error",
         QStringLiteral("cannot encode a string that is not valid UTF-8"),
         {}},
        {"a result dropped at once",
         [](const MethodCall&, std::unique_ptr<MethodResult>) {},
         "no_reply",
         QStringLiteral("the call was dropped without an answer"),
         {}},
        {"a result kept and dropped later",
         [kept](const MethodCall&, std::unique_ptr<MethodResult> r) {
             *kept = std::move(r);
             // The timer fires on a later pass of the loop, so the result is dropped well after
             // the handler has returned normally.
             QTimer::singleShot(0, [kept] { kept->reset(); });
         },
         "no_reply",
         QStringLiteral("the call was dropped without an answer"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Channels channels;
        channels.host->setMethodCallHandler(c.handler);
        auto out = callAndWait(*channels.app, "act", int32_t(1));
        const auto error = out->failure<PlatformException>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(error->message, c.message);
        EXPECT_TRUE(error->details == c.details);
    }
}

// The first answer wins: later answers of any kind, and even an exception thrown afterwards,
// change nothing for the caller.
TEST(MethodChannel, ReplyIsDeliveredOnceWhateverTheHandlerDoes) {
    Channels c;
    c.host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) {
        r->success(int32_t(1));
        EXPECT_TRUE(r->answered());
        r->success(int32_t(2));
        r->error("late");
        r->notImplemented();
        throw std::runtime_error("after the answer");
    });
    QList<QByteArray> replies;
    // Sent past the channel because an awaited call finishes once and could not reveal a second
    // reply.
    c.messenger.appSide()->send(kMethodChannel, StandardMethodCodec::encodeMethodCall({"m", {}}),
                                [&](const QByteArray& r) { replies << r; });
    flush(c.messenger.appSide());
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.front(), StandardMethodCodec::encodeSuccessEnvelope(int32_t(1)));

    auto out = callAndWait(*c.app, "m");
    EXPECT_FALSE(out->error);
    EXPECT_TRUE(out->value == EncodableValue(int32_t(1)));
}

// A call whose bytes cannot be decoded gets a readable error envelope, not the empty reply that
// stands for a missing handler, and the method handler does not run.
TEST(MethodChannel, UndecodableCallIsAnsweredBadCall) {
    Channels c;
    c.countCalls();
    for (const QByteArray& call : {B({0xff}), B({7, 1, 'm'}), B({3, 1, 0, 0, 0, 0}), B({7, 1, 'm', 0, 0})}) {
        SCOPED_TRACE(call.toHex().constData());
        QByteArray reply;
        c.messenger.appSide()->send(kMethodChannel, call, [&](const QByteArray& r) { reply = r; });
        flush(c.messenger.appSide());
        // Decoding the reply also shows that it is a well-formed envelope, as an unreadable one
        // would throw here.
        const MethodEnvelope envelope = StandardMethodCodec::decodeEnvelope(reply);
        EXPECT_FALSE(envelope.success);
        EXPECT_EQ(envelope.code, "bad_call");
        EXPECT_TRUE(envelope.message && !envelope.message->isEmpty());
    }
    // Checked once for all four inputs, since they share one pair of channels.
    EXPECT_EQ(c.handled, 0);
}

// Here the host answers through the messenger itself, with bytes that are no valid envelope. The
// failure arises while the caller reads them, so it surfaces as CodecError and not as a
// PlatformException from the other side.
TEST(MethodChannel, UnreadableAnswerThrowsCodecError) {
    Channels c;
    c.messenger.hostSide()->setMessageHandler(kMethodChannel, [](const QByteArray&, BinaryReply reply) {
        reply(B({0, 9}));
    });
    auto out = callAndWait(*c.app, "m");
    EXPECT_TRUE(out->failure<CodecError>());
}

TEST(MethodChannel, ArgumentsThatCannotBeEncodedFailTheCallWithoutSendingIt) {
    Channels c;
    c.countCalls();
    // The bytes c0 80 are an overlong form that UTF-8 forbids. The error arrives through the
    // awaited call, like any other failure.
    auto out = callAndWait(*c.app, "m", std::string("\xc0\x80"));
    EXPECT_TRUE(out->failure<CodecError>());
    // A call sent by mistake would still be queued, so the loop has to drain before the zero means
    // anything.
    flush(c.messenger.appSide());
    EXPECT_EQ(c.handled, 0);
}

// The callback form must report through exactly one of its two callbacks, and not before
// invokeMethod() has returned. That includes arguments that fail to encode, although nothing needs
// to be sent to find that out.
TEST(MethodChannel, CallbackFormRunsExactlyOneCallback) {
    struct Case {
        const char* name;
        bool withHandler;
        EncodableValue args;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"answered", true, int32_t(3), true},
        {"not implemented", false, int32_t(3), false},
        {"arguments that cannot be encoded", true, std::string("\xff"), false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Channels c;
        if (tc.withHandler)
            c.host->setMethodCallHandler(
                [](const MethodCall& call, std::unique_ptr<MethodResult> r) { r->success(call.arguments); });
        int successes = 0, failures = 0;
        EncodableValue value;
        std::exception_ptr error;
        c.app->invokeMethod(
            "m", tc.args,
            [&](const EncodableValue& v) {
                ++successes;
                value = v;
            },
            [&](std::exception_ptr e) {
                ++failures;
                error = e;
            });
        EXPECT_EQ(successes + failures, 0) << "answered inside invokeMethod()";
        ASSERT_TRUE(spinUntil([&] { return successes + failures > 0; }));
        // The wait above ends at the first callback; draining the queue gives a wrong second one
        // time to show.
        flush(c.messenger.appSide());
        EXPECT_EQ(successes + failures, 1);
        EXPECT_EQ(successes, tc.succeeds ? 1 : 0);
        if (tc.succeeds) {
            EXPECT_TRUE(value == tc.args);
        } else {
            EXPECT_TRUE(error);
        }
    }
}

TEST(MethodChannel, CallOutlivesTheChannelThatMadeIt) {
    Channels c;
    c.host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success("done"); });
    auto out = test::startCall(*c.app, "m");
    // The call is still queued at this point, so finishing it must not depend on the channel
    // object.
    c.app.reset();
    ASSERT_TRUE(spinUntil([&] { return out->done; }));
    EXPECT_TRUE(out->value == EncodableValue("done"));
}

TEST(MethodChannel, ChannelWithoutHandlerLeavesTheNamesHandlerInPlace) {
    Channels c;
    c.host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(true); });
    { MethodChannel sameName(c.messenger.hostSide(), kMethodChannel); }
    auto out = callAndWait(*c.app, "m");
    EXPECT_TRUE(out->value == EncodableValue(true));
}

}  // namespace
}  // namespace orvel::engine
