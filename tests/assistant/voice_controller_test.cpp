/*
 * Runs the voice controller against a fake platform and a fake clock. A request normally passes
 * through cue, listening and thinking to done: the wake word spotter is paused, speech events
 * arrive, and the recognised text goes to the request callback without the assistant's name. A
 * prefilled text skips the cue and the listening. Tests start a request, send platform events or
 * advance the clock, drain the event loop and then check the state, the recorded requests and the
 * calls made to the platform. However a request ends, the controller must be free for the next
 * one.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "VoiceTesting.h"
#include "assistant/voice/SpeechEngine.h"
#include "assistant/voice/VoiceController.h"
#include "assistant/voice/WakeWordService.h"
#include "core/async/Spawn.h"
#include "data/realtime/Completer.h"
#include "support/AwaitTask.h"

namespace orvel::assistant {
namespace {

using namespace test;
using orvel::test::drainEvents;
using orvel::test::FakeTime;
using orvel::test::Watched;

// A cue that is over at once and counts its taps.
class CountingCue final : public CuePlayer {
public:
    // Finishes without waiting, so one drain of the event loop takes a request past the cue and
    // into listening.
    QCoro::Task<> playCue() override {
        ++cues;
        co_return;
    }
    void tap() override { ++taps; }
    int cues = 0;
    int taps = 0;
};

// The controller is declared last and is therefore destroyed first. Its callbacks write to the
// requests and phases above it and it uses the fake clock and platform, so those must outlive it.
// Keep that order when adding members.
struct ControllerFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeVoicePlatform platform{messenger};
    FakeTime time;
    std::shared_ptr<CountingCue> cue = std::make_shared<CountingCue>();
    std::vector<std::pair<QString, VoiceEntrySource>> requests;
    std::function<QCoro::Task<>()> callbackBody;  // what the request callback does after recording
    // One entry per stateChanged signal, so a phase repeats when just its text changes.
    std::vector<VoicePhase> phases;
    std::unique_ptr<VoiceController> controller;

    void SetUp() override {
        // The default is a platform with everything available. Tests that need a gap override one
        // answer afterwards.
        platform.offerEverything();
        controller = std::make_unique<VoiceController>(
            std::make_shared<SpeechEngine>(messenger.appSide()), std::make_shared<WakeWordService>(messenger.appSide()),
            cue,
            [this](QString text, VoiceEntrySource source) -> QCoro::Task<> {
                // Recorded before the optional body runs, so a request is in the list even if the
                // body throws or is still waiting.
                requests.emplace_back(text, source);
                if (callbackBody) co_await callbackBody();
            },
            time, time);
        QObject::connect(controller.get(), &VoiceController::stateChanged,
                         [this] { phases.push_back(controller->state().phase); });
    }

    // Drains once, so on return the request has run as far as it can without new events. If it is
    // already done, it had nothing to wait for.
    Watched<void> start(VoiceEntrySource source = VoiceEntrySource::hotkey, std::optional<QString> prefilled = {}) {
        Watched<void> run(controller->startVoiceRequest(source, std::move(prefilled)));
        drainEvents();
        return run;
    }
    // Counts from the beginning of the test, not per request.
    int starts() const { return platform.count(platform.speech, "start"); }
    VoiceState state() const { return controller->state(); }
};

TEST_F(ControllerFixture, AFinalResultWithTheNameIsHandedOnWithoutIt) {
    auto run = start();
    // The spotter has to let go before recognition starts, so "pause" must be its first call.
    EXPECT_EQ(platform.wake.methods().first(), QStringLiteral("pause"));
    EXPECT_EQ(cue->cues, 1);
    EXPECT_EQ(state(), VoiceState::of(VoicePhase::listening));
    EXPECT_TRUE(controller->busy());
    ASSERT_EQ(starts(), 1);
    EXPECT_EQ(platform.speech.calls()[0].arguments.find("on_device_only")->asBool(), true);

    platform.speechEvents.send(result("Привет, Орвел"));
    EXPECT_EQ(state(), VoiceState::of(VoicePhase::listening, "Привет, Орвел"));
    // The flag marks the result as final. The greeting before the name is dropped as well as the
    // name: "Привет, Орвел, найди кафе" becomes "найди кафе".
    platform.speechEvents.send(result("Привет, Орвел, найди кафе", true));
    ASSERT_TRUE(run.done());
    run.get();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, QStringLiteral("найди кафе"));
    EXPECT_EQ(requests[0].second, VoiceEntrySource::hotkey);
    EXPECT_EQ(state(), VoiceState::of(VoicePhase::done, "найди кафе"));
    // Listening appears three times: when it starts, with the partial text and again with the
    // final one.
    EXPECT_EQ(phases, (std::vector<VoicePhase>{VoicePhase::cue, VoicePhase::listening, VoicePhase::listening,
                                               VoicePhase::listening, VoicePhase::thinking, VoicePhase::done}));
    EXPECT_EQ(cue->taps, 1);
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(platform.wake.methods().last(), QStringLiteral("resume"));
    EXPECT_GE(platform.count(platform.speech, "stop"), 1);
    EXPECT_EQ(time.pendingTimers(), 0) << "the listen time-out is stopped";
}

TEST_F(ControllerFixture, AfterEightSecondsTheLastPartialIsUsedOrNothingWasHeard) {
    auto run = start();
    platform.speechEvents.send(result("найди"));
    // A partial replaces the one before it, so the time-out hands on "найди аптеку" and not both
    // texts joined.
    platform.speechEvents.send(result("найди аптеку"));
    // One millisecond short of the limit the request must still be open; the single step after it
    // ends the listening.
    time.advance(VoiceController::kListenTimeoutMs - 1);
    drainEvents();
    EXPECT_FALSE(run.done());
    time.advance(1);
    drainEvents();
    ASSERT_TRUE(run.done());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, QStringLiteral("найди аптеку"));
    platform.speechEvents.send(result("поздно", true));
    EXPECT_EQ(requests.size(), 1u) << "events after the time-out are ignored";

    // The same time-out with no partial to fall back on: it ends in "no_match" and the callback is
    // not called, so the count stays at one.
    auto silent = start();
    time.advance(VoiceController::kListenTimeoutMs);
    drainEvents();
    ASSERT_TRUE(silent.done());
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(state(), VoiceState::failed("no_match"));
    EXPECT_FALSE(controller->busy());
}

TEST_F(ControllerFixture, EveryWayAListenEndsGivesItsState) {
    struct Case {
        const char* name;
        std::function<void(ControllerFixture&)> act;
        VoiceState expected;
    };
    // The name alone gives "empty", since the user was heard but asked for nothing, while a blank
    // result counts as nothing heard. For a recognition error the platform's code becomes the
    // reason in the state.
    const std::vector<Case> cases{
        {"only the name", [](ControllerFixture& f) { f.platform.speechEvents.send(result("Орвел!", true)); },
         VoiceState::failed("empty")},
        {"blank final", [](ControllerFixture& f) { f.platform.speechEvents.send(result("  ", true)); },
         VoiceState::failed("no_match")},
        {"end of results", [](ControllerFixture& f) { f.platform.speechEvents.end(); }, VoiceState::failed("no_match")},
        {"recognition error",
         [](ControllerFixture& f) {
             f.platform.speechEvents.send(EncodableMap{{"error", "network"}, {"message", "down"}});
         },
         VoiceState::failed("network")},
        {"cancelled", [](ControllerFixture& f) { f.controller->cancelListening(); }, VoiceState::idle()},
    };
    // One controller goes through the whole table, so each case also shows that the one before
    // left it able to start again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = start();
        c.act(*this);
        drainEvents();
        ASSERT_TRUE(run.done());
        // A listen that fails is reported through the state; the task itself must not throw.
        EXPECT_NO_THROW(run.get());
        EXPECT_EQ(state(), c.expected);
        EXPECT_FALSE(controller->busy());
        EXPECT_EQ(time.pendingTimers(), 0);
    }
    EXPECT_TRUE(requests.empty());
}

TEST_F(ControllerFixture, APlatformWithoutRecognitionEndsInNotAvailable) {
    platform.speech.on("start", Answer::notImplemented());
    auto run = start();
    ASSERT_TRUE(run.done());
    EXPECT_EQ(state(), VoiceState::failed("not_available"));
    EXPECT_FALSE(controller->busy());
}

TEST_F(ControllerFixture, ARequestWhileBusyIsDropped) {
    auto first = start(VoiceEntrySource::hotkey);
    auto second = start(VoiceEntrySource::assist, QStringLiteral("найди кафе"));
    // The second request returns at once instead of queueing behind the first.
    EXPECT_TRUE(second.done());
    EXPECT_TRUE(requests.empty()) << "the prefilled text of the second request is dropped";
    platform.wakeEvents.send(EncodableMap{{"score", 0.9}});
    EXPECT_EQ(starts(), 1);
    // The first request is still listening after the interruptions and ends as usual.
    platform.speechEvents.send(result("позвони маме", true));
    ASSERT_TRUE(first.done());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, QStringLiteral("позвони маме"));
}

TEST_F(ControllerFixture, APrefilledTextIsHandledWithoutListening) {
    // The spaces and the name are cut off as they are for a spoken text.
    auto run = start(VoiceEntrySource::shortcut, QStringLiteral("  Орвел, напомни про встречу "));
    ASSERT_TRUE(run.done());
    EXPECT_EQ(starts(), 0);
    EXPECT_EQ(cue->cues, 0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], std::make_pair(QStringLiteral("напомни про встречу"), VoiceEntrySource::shortcut));
    EXPECT_EQ(state(), VoiceState::of(VoicePhase::done, "напомни про встречу"));

    auto name = start(VoiceEntrySource::shortcut, QStringLiteral("Орвел"));
    EXPECT_EQ(state(), VoiceState::failed("empty"));
    auto blank = start(VoiceEntrySource::shortcut, QStringLiteral("   "));
    // The first start of this test: the two prefilled requests before it did not listen.
    EXPECT_EQ(starts(), 1) << "a blank prefilled text listens";
}

TEST_F(ControllerFixture, AFailingRequestCallbackEndsInIdleAndPropagates) {
    callbackBody = []() -> QCoro::Task<> {
        // The unreachable co_return below makes this lambda a coroutine. The exception is then
        // kept in the task and comes out where the controller awaits it, not at the call.
        throw std::runtime_error("the chat could not open");
        co_return;
    };
    auto run = start(VoiceEntrySource::button, QStringLiteral("найди кафе"));
    ASSERT_TRUE(run.done());
    // Unlike a failed listen, an exception from the callback reaches whoever awaits the request.
    // The controller still has to clean up first, as the next checks show.
    EXPECT_THROW(run.get(), std::runtime_error);
    EXPECT_EQ(state(), VoiceState::idle()) << "never left thinking";
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(platform.wake.methods().last(), QStringLiteral("resume"));
}

TEST_F(ControllerFixture, CancelWorksWhileTheRequestIsBeingHandled) {
    // Keeps the callback waiting until the test completes it, which holds the controller in the
    // thinking phase.
    data::Completer<void> answered;
    callbackBody = [&answered]() -> QCoro::Task<> {
        QCoro::Task<> waiting = answered.future();
        co_await std::move(waiting);
    };
    auto run = start(VoiceEntrySource::button, QStringLiteral("найди кафе"));
    EXPECT_EQ(state(), VoiceState::of(VoicePhase::thinking, "найди кафе"));
    controller->cancelListening();
    // Idle at once, although the callback has not returned yet.
    EXPECT_EQ(state(), VoiceState::idle());
    answered.complete();
    drainEvents();
    ASSERT_TRUE(run.done());
    EXPECT_EQ(state(), VoiceState::idle()) << "the late answer does not bring the strip back";
    EXPECT_FALSE(controller->busy());
}

TEST_F(ControllerFixture, TheWakeWordStartsGuardedRequestsAndLearnsFromThem) {
    Watched<void> subscribing(controller->startWakeListening(WakeMode::foreground));
    drainEvents();
    ASSERT_TRUE(subscribing.done());
    ASSERT_TRUE(controller->hasWakeSubscription());
    // Availability is asked first, and the spotter is started after a positive answer.
    ASSERT_EQ(platform.wake.methods(), (QStringList{"available", "start"}));

    platform.wakeEvents.send(EncodableMap{{"score", 0.2}});
    EXPECT_EQ(starts(), 0) << "under the threshold";
    // Three detections that hear nothing, each more than 3 s after the last.
    for (int i = 0; i < 3; ++i) {
        // Moves past the guard's pause between detections, so each score is judged by the
        // threshold alone.
        time.advance(WakeTriggerGuard::kCooldownMs);
        platform.wakeEvents.send(EncodableMap{{"score", 0.35}});
        EXPECT_EQ(starts(), i + 1);
        // Hearing the name alone and hearing nothing both count as a false detection. The first
        // round covers one kind, the other two the second.
        platform.speechEvents.send(i == 0 ? result("Орвел", true)
                                          : EncodableValue(EncodableMap{{"error", "no_match"}}));
    }
    EXPECT_EQ(state(), VoiceState::failed("no_match"));
    // The false detections have raised the threshold to 0.4, so the 0.35 that started three
    // requests is no longer enough.
    EXPECT_NEAR(controller->guard().threshold(), 0.4, 1e-9);
    time.advance(WakeTriggerGuard::kCooldownMs);
    platform.wakeEvents.send(EncodableMap{{"score", 0.35}});
    EXPECT_EQ(starts(), 3) << "the raised threshold refuses it";
    // No time passes after the refused 0.35, so a refused detection does not begin a new pause.
    // 0.45 is above 0.4 and starts the fourth request.
    platform.wakeEvents.send(EncodableMap{{"score", 0.45}});
    ASSERT_EQ(starts(), 4);
    platform.speechEvents.send(result("Орвел, найди кафе", true));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], std::make_pair(QStringLiteral("найди кафе"), VoiceEntrySource::wakeWord));
    // A detection that led to a real request lowers the threshold again, from 0.4 to 0.35.
    EXPECT_NEAR(controller->guard().threshold(), 0.35, 1e-9);

    controller->dispose();
    drainEvents();
    EXPECT_FALSE(controller->hasWakeSubscription());
    // Disposing both cancels the event subscription, once, and tells the spotter to stop.
    EXPECT_EQ(platform.wakeEvents.cancels, 1);
    EXPECT_EQ(platform.wake.methods().last(), QStringLiteral("stop"));
}

TEST_F(ControllerFixture, AnUnavailableSpotterIsNotStarted) {
    platform.wake.on("available", Answer::of(false));
    Watched<void> subscribing(controller->startWakeListening(WakeMode::foreground));
    drainEvents();
    EXPECT_FALSE(controller->hasWakeSubscription());
    // The one call is the question itself; "start" must not follow a negative answer.
    EXPECT_EQ(platform.wake.methods(), QStringList{"available"});
}

TEST_F(ControllerFixture, AControllerDestroyedWhileListeningLeavesNothingRunning) {
    auto run = start();
    ASSERT_EQ(starts(), 1);
    // Destroyed in the middle of a listen. The waiting request must still finish, the listen timer
    // must be stopped, and a result that arrives afterwards must not reach the callback.
    controller.reset();
    drainEvents();
    EXPECT_TRUE(run.done());
    platform.speechEvents.send(result("после", true));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(time.pendingTimers(), 0);
}

}  // namespace
}  // namespace orvel::assistant
