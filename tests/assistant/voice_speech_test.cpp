/*
 * Checks the speech engine against a scripted platform: the tests push events on the recognition
 * event channel and set answers on the method channel, then read what a listen reported and which
 * commands it sent. A listen can end by a final result, an error, a cancel or the end of the
 * events, and after the first three a later event must be ignored. The last test runs the same
 * engine over a messenger without a handler and over no messenger at all.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "VoiceTesting.h"
#include "assistant/voice/SpeechEngine.h"
#include "support/AwaitTask.h"

namespace orvel::assistant {
namespace {

using namespace test;
using orvel::test::awaitTask;
using orvel::test::drainEvents;

// What one listen reported.
struct Heard {
    std::vector<SpeechResult> results;
    std::exception_ptr failure;
    // Counted rather than flagged, so that a second close would fail the tests that expect 1.
    int done = 0;

    // The handlers capture this object, so it must stay in place and outlive the listen. Tests
    // reset it by assignment, which keeps its address.
    SpeechListening::Handlers handlers() {
        return {[this](const SpeechResult& r) { results.push_back(r); }, [this](std::exception_ptr e) { failure = e; },
                [this] { ++done; }};
    }
    // The failure's code when it is a SpeechError, "other" for anything else, empty without one.
    QString failureCode(QString* message = nullptr) const {
        if (!failure) return {};
        try {
            // Rethrowing recovers the type behind the exception_ptr. The message is written only
            // for a SpeechError; otherwise the caller's value stays as it was.
            std::rethrow_exception(failure);
        } catch (const SpeechError& e) {
            if (message) *message = e.message;
            return e.code;
        } catch (...) {
            return QStringLiteral("other");
        }
    }
};

// The messenger is declared first and so destroyed last, since the platform and the engine are
// both built on it.
struct SpeechFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeVoicePlatform platform{messenger};
    SpeechEngine engine{messenger.appSide()};
    Heard heard;

    std::unique_ptr<SpeechListening> listen(bool onDeviceOnly = true) {
        auto listening = engine.listen(onDeviceOnly, heard.handlers());
        // Subscribing and the start call need the event loop to run; an event sent before that
        // could find no subscriber.
        drainEvents();
        return listening;
    }
};

TEST_F(SpeechFixture, PartialsThenAFinalResultCloseTheListenAndStopTheRecognition) {
    platform.offerEverything();
    auto listening = listen(false);
    ASSERT_EQ(platform.speechEvents.listens, 1) << "subscribed before start";
    ASSERT_EQ(platform.speech.methods(), QStringList{"start"});
    const auto& args = platform.speech.calls()[0].arguments;
    EXPECT_EQ(args.find("locale")->asString(), QStringLiteral("ru-RU"));
    EXPECT_EQ(args.find("on_device_only")->asBool(), false);

    platform.speechEvents.send(result("найди"));
    platform.speechEvents.send(EncodableMap{{"text", EncodableValue()}, {"final", EncodableValue()}});
    platform.speechEvents.send(result("найди кафе", true));
    // The fourth event comes after the final one, so the count below stays at three.
    platform.speechEvents.send(result("после конца", true));
    ASSERT_EQ(heard.results.size(), 3u);
    EXPECT_EQ(heard.results[0], (SpeechResult{"найди", false}));
    EXPECT_EQ(heard.results[1], (SpeechResult{"", false})) << "a null text reads empty, a null final as not final";
    EXPECT_EQ(heard.results[2], (SpeechResult{"найди кафе", true}));
    EXPECT_EQ(heard.done, 1);
    EXPECT_FALSE(listening->open());
    EXPECT_EQ(platform.speechEvents.cancels, 1);
    // The stop follows from the final result itself; the test never calls cancel.
    EXPECT_EQ(platform.speech.methods(), (QStringList{"start", "stop"}));
}

// A final event with nothing in it is still an ending: the caller gets one empty final result and
// done, and so is not left waiting for text.
TEST_F(SpeechFixture, AFinalEventWithEmptyTextClosesAfterOneEmptyResult) {
    platform.offerEverything();
    auto listening = listen();
    platform.speechEvents.send(result("", true));
    ASSERT_EQ(heard.results.size(), 1u);
    EXPECT_EQ(heard.results[0], (SpeechResult{"", true}));
    EXPECT_EQ(heard.done, 1);
}

// Three ways to fail lead to the same handler: an event with an error key, an error answer to
// start, and an error on the event channel. Each block has its own listening handle, which is gone
// before heard is reset for the next.
TEST_F(SpeechFixture, ErrorEventsAndErrorAnswersBecomeSpeechErrors) {
    platform.offerEverything();
    {
        auto listening = listen();
        platform.speechEvents.send(EncodableMap{{"error", "no_match"}});
        // Preset so that the check can tell a message written as empty from one never written.
        QString message = "unset";
        EXPECT_EQ(heard.failureCode(&message), QStringLiteral("no_match"));
        EXPECT_EQ(message, QString()) << "no message reads empty";
        EXPECT_FALSE(listening->open());
        platform.speechEvents.send(result("late", true));
        EXPECT_TRUE(heard.results.empty());
        // A failed listen does not report done as well, so the caller sees one ending and not two.
        EXPECT_EQ(heard.done, 0);
    }
    {
        heard = {};
        platform.speech.on("start", Answer::error("network"));
        auto listening = listen();
        QString message;
        EXPECT_EQ(heard.failureCode(&message), QStringLiteral("network"));
        EXPECT_EQ(message, QStringLiteral("refused by the fake host"));
    }
    {
        heard = {};
        // Start succeeds again with a null answer, so the failure below can come only from the
        // event channel.
        platform.speech.on("start", Answer::of(EncodableValue()));
        auto listening = listen();
        platform.speechEvents.fail(QStringLiteral("audio"));
        EXPECT_EQ(heard.failureCode(), QStringLiteral("audio"));
        // Copying into a plain runtime_error drops the derived part, so the text has to be held by
        // the base for what() to return it.
        EXPECT_EQ(std::string(std::runtime_error(SpeechError("audio", "")).what()), "SpeechError(audio)");
    }
}

// Cancelling has to drop the event subscription and send stop even though nothing was heard. It is
// silent towards the caller: neither a result nor done follows, even when a final event arrives
// afterwards.
TEST_F(SpeechFixture, CancellingBeforeAnyEventStillStops) {
    platform.offerEverything();
    auto listening = listen();
    listening->cancel();
    drainEvents();
    EXPECT_EQ(platform.speechEvents.cancels, 1);
    EXPECT_EQ(platform.speech.methods(), (QStringList{"start", "stop"}));
    platform.speechEvents.send(result("after", true));
    EXPECT_TRUE(heard.results.empty());
    EXPECT_EQ(heard.done, 0);
}

// A stream that ends after a mere partial still reports done, so a caller waiting for the end gets
// one without a final result.
TEST_F(SpeechFixture, TheEndOfTheEventsClosesTheListen) {
    platform.offerEverything();
    auto listening = listen();
    platform.speechEvents.send(result("часть"));
    platform.speechEvents.end();
    EXPECT_EQ(heard.done, 1);
    EXPECT_FALSE(listening->open());
}

TEST_F(SpeechFixture, CapabilitiesCountOnlyTheBooleanTrue) {
    struct Case {
        const char* name;
        EncodableValue answer;
        SpeechCapabilities expected;
    };
    // Each key is judged by itself: with "yes" for on_device and true for network, the result is
    // {false, true, false}. The missing permission key reads false, and so does the number 1.
    const std::vector<Case> cases{
        {"all true", EncodableMap{{"on_device", true}, {"network", true}, {"permission", true}}, {true, true, true}},
        {"text yes", EncodableMap{{"on_device", "yes"}, {"network", true}}, {false, true, false}},
        {"number one", EncodableMap{{"permission", 1}}, {false, false, false}},
        {"null answer", EncodableValue(), {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.speech.on("capabilities", Answer::of(c.answer));
        EXPECT_EQ(awaitTask(engine.querySpeechCapabilities()), c.expected);
        // The probe wraps the same reading in an optional. A null answer still gives a value, all
        // false, because something answered; nullopt is kept for a channel where nothing does.
        EXPECT_EQ(awaitTask(engine.probeSpeechCapabilities()), std::optional(c.expected)) << "a native side answered";
    }
    EXPECT_EQ(platform.speech.calls().back().arguments.find("locale")->asString(), QStringLiteral("ru-RU"));
    platform.speech.on("requestPermission", Answer::of(EncodableValue()));
    EXPECT_FALSE(awaitTask(engine.requestSpeechPermission())) << "null reads false";
    platform.speech.on("requestPermission", Answer::of(true));
    EXPECT_TRUE(awaitTask(engine.requestSpeechPermission()));
    platform.speech.on("capabilities", Answer::error("broken"));
    // An absent native side reads as no capabilities, but an error answer has to throw, or a
    // broken recogniser would look like a missing one.
    EXPECT_THROW(awaitTask(engine.querySpeechCapabilities()), engine::PlatformException) << "other failures propagate";
}

// This edition's platform: neither channel has a native side.
TEST(SpeechWithoutNativeSide, ReadsAsNothingPossibleAndListeningFailsWithTheChannelFailure) {
    engine::EngineMessenger messenger;
    // The cast gives both elements the same type, which the braced list needs for its element type
    // to be deduced.
    for (engine::BinaryMessenger* end : {messenger.appSide(), static_cast<engine::BinaryMessenger*>(nullptr)}) {
        SCOPED_TRACE(end ? "messenger without a handler" : "no messenger");
        SpeechEngine engine(end);
        EXPECT_EQ(awaitTask(engine.querySpeechCapabilities()), SpeechCapabilities{});
        EXPECT_EQ(awaitTask(engine.probeSpeechCapabilities()), std::nullopt);
        EXPECT_FALSE(awaitTask(engine.requestSpeechPermission()));
        EXPECT_NO_THROW(awaitTask(engine.stopSpeechRecognition()));
        Heard heard;
        auto listening = engine.listen(true, heard.handlers());
        // Queries can fall back to false and stopping can do nothing, but a listen has to fail
        // here, since no event would ever end it. The failure arrives through the event loop,
        // hence the spin.
        ASSERT_TRUE(orvel::test::spinUntil([&] { return heard.failure != nullptr; }));
        EXPECT_EQ(heard.failureCode(), QStringLiteral("other")) << "not a SpeechError: passed on unchanged";
        EXPECT_FALSE(listening->open());
    }
}

}  // namespace
}  // namespace orvel::assistant
