/*
 * Checks how the global hotkey is registered with the host, how presses come back, and how the
 * voice entry uses both. Requests travel from the service through the messenger to a fake host,
 * whose scripted answer decides whether the next candidate is tried, the search ends, or the call
 * throws. Replies arrive through the event loop, so tests spin until a result shows, while
 * timeouts move only when the fake clock is advanced. The last test covers the timer that clears a
 * voice error.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include <QSignalSpy>

#include "core/async/Spawn.h"
#include "core/host/GlobalHotkeyService.h"
#include "shell/desktop/VoiceEntryHost.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using test::FakeHost;
using test::FakeTime;
using test::spinUntil;
using Answer = FakeHost::Answer;

// An outcome is final once done is true, since done is set last. No combo and no error together
// mean that the call ended normally without a hotkey.
struct RegisterOutcome {
    bool done = false;
    std::optional<HotkeyCombo> combo;
    std::exception_ptr error;
};

// Starts a registration without waiting for it, so a test can act while the host's reply is
// pending. The outcome is shared because the coroutine may still write to it after the caller has
// let go.
std::shared_ptr<RegisterOutcome> startRegister(GlobalHotkeyService& service, std::vector<HotkeyCombo> candidates) {
    auto out = std::make_shared<RegisterOutcome>();
    // The lambda takes parameters instead of captures: a coroutine keeps its parameters in its own
    // frame, but captures live in the temporary lambda, which is gone after this statement.
    spawn([](GlobalHotkeyService* s, std::vector<HotkeyCombo> c, std::shared_ptr<RegisterOutcome> o) -> QCoro::Task<> {
        try {
            o->combo = co_await s->registerHotkey(std::move(c));
        } catch (...) {
            o->error = std::current_exception();
        }
        o->done = true;
    }(&service, std::move(candidates), out));
    return out;
}

// A host that refuses some keys and accepts the rest.
Answer acceptUnless(const engine::MethodCall& call, const QStringList& refused) {
    return Answer::of(!refused.contains(call.arguments.find("key")->asString().value_or(QString())));
}

// Order of declaration matters: the host and the service are built from the messenger, and the
// service also from the clock, so those come first and are destroyed last.
struct HotkeyFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeHost host{messenger, "orvel/hotkey"};
    FakeTime time;
    GlobalHotkeyService service{messenger.appSide(), time};

    std::shared_ptr<RegisterOutcome> registerAndWait(std::vector<HotkeyCombo> candidates = defaultHotkeyCandidates()) {
        auto out = startRegister(service, std::move(candidates));
        EXPECT_TRUE(spinUntil([&] { return out->done; }));
        return out;
    }
};

// Ctrl+Alt+Space is refused and Ctrl+Alt+O accepted, hence two register calls and no try of the
// third candidate.
TEST_F(HotkeyFixture, FallsBackWhenTheHostRefusesSpace) {
    host.on("register", [](const engine::MethodCall& c) { return acceptUnless(c, {"space"}); });
    host.on("unregister", Answer::of(EncodableValue()));
    const auto out = registerAndWait();
    ASSERT_FALSE(out->error);
    ASSERT_TRUE(out->combo);
    EXPECT_EQ(out->combo->describe(), QStringLiteral("Ctrl+Alt+O"));
    EXPECT_EQ(service.current(), out->combo);
    EXPECT_EQ(host.methods(), (QStringList{"register", "register"}));
    const auto& args = host.calls()[1].arguments;
    EXPECT_EQ(args.find("key")->asString(), QStringLiteral("o"));
    EXPECT_EQ(args.find("ctrl")->asBool(), true);
    EXPECT_EQ(args.find("alt")->asBool(), true);
    EXPECT_EQ(args.find("shift")->asBool(), false);
    EXPECT_EQ(args.find("meta")->asBool(), false);

    // A second registration first releases the current one.
    registerAndWait();
    // The new search starts again from the first candidate, not from the one that worked before,
    // so the refused space key is asked for once more.
    EXPECT_EQ(host.methods().mid(2), (QStringList{"unregister", "register", "register"}));
}

// The combo fields are key, ctrl, alt, shift, meta. Lacking Ctrl is not enough to be skipped:
// Alt+K still reaches the host, so the two calls are for k and for Ctrl+Alt+Shift+O.
TEST_F(HotkeyFixture, SkipsCombinationsWithoutCtrlAndStopsWhenEveryOneIsRefused) {
    host.on("register", Answer::of(false));
    const auto out = registerAndWait({{"space", false, true, false, false},
                                      {"o", false, true, true, false},
                                      {"k", false, true, false, false},
                                      {"o", true, true, true, false}});
    EXPECT_FALSE(out->combo);
    ASSERT_EQ(host.calls().size(), 2u) << "Alt+Space and Alt+Shift+O never reach the host";
    EXPECT_EQ(host.calls()[0].arguments.find("key")->asString(), QStringLiteral("k"));
    EXPECT_FALSE(service.current());
    spawn(service.unregister());
    test::drainEvents();
    EXPECT_EQ(host.calls().size(), 2u) << "nothing current: no unregister";
}

// No handler is set for register. Unlike a refusal, this ends the search at once, and it is
// reported as no hotkey, not as an error.
TEST_F(HotkeyFixture, AHostWithoutTheChannelEndsAfterTheFirstAttempt) {
    const auto out = registerAndWait();
    EXPECT_FALSE(out->error);
    EXPECT_FALSE(out->combo);
    EXPECT_EQ(host.calls().size(), 1u);
}

// An error reply is not treated as a refusal: it leaves through the exception and the remaining
// candidates are not tried.
TEST_F(HotkeyFixture, APlatformErrorFailsTheCall) {
    host.on("register", Answer::error("busy"));
    const auto out = registerAndWait();
    ASSERT_TRUE(out->error);
    EXPECT_THROW(std::rethrow_exception(out->error), engine::PlatformException);
    EXPECT_EQ(host.calls().size(), 1u);
}

TEST_F(HotkeyFixture, AHostThatNeverAnswersTimesOut) {
    host.on("register", Answer::never());
    auto out = startRegister(service, defaultHotkeyCandidates());
    // The request has to be at the host before the clock moves, so that the wait being measured
    // has begun.
    ASSERT_TRUE(spinUntil([&] { return host.calls().size() == 1; }));
    EXPECT_FALSE(out->done);
    time.advance(GlobalHotkeyService::kHostReplyTimeoutMs - 1);
    EXPECT_FALSE(out->done);
    time.advance(1);
    ASSERT_TRUE(spinUntil([&] { return out->done; }));
    EXPECT_FALSE(out->error);
    EXPECT_FALSE(out->combo);
}

// The two pressed calls count, with or without arguments, and released does not, which gives 2.
TEST_F(HotkeyFixture, PressesArriveUntilDisposed) {
    QSignalSpy presses(&service, &GlobalHotkeyService::pressed);
    host.callApp("pressed");
    host.callApp("released");
    host.callApp("pressed", EncodableMap{{"ignored", true}});
    EXPECT_EQ(presses.count(), 2);
    service.dispose();
    host.callApp("pressed");
    EXPECT_EQ(presses.count(), 2);
}

TEST_F(HotkeyFixture, TheVoiceEntryHostRegistersAtCreationAndOpensTheAssistantOnPress) {
    host.on("register", [](const engine::MethodCall& c) { return acceptUnless(c, {"space"}); });
    int asked = 0;
    VoiceEntryHost entry(&service, {[&] { ++asked; }, {}});
    // Nothing here calls registerHotkey, so a current hotkey can only come from the voice entry's
    // constructor.
    ASSERT_TRUE(spinUntil([&] { return service.current().has_value(); }));
    EXPECT_EQ(service.current()->describe(), QStringLiteral("Ctrl+Alt+O"));
    host.callApp("pressed");
    EXPECT_EQ(asked, 1);
}

TEST_F(HotkeyFixture, AFailingHotkeyHostRecordsNoCrash) {
    int uncaught = 0;
    setUncaughtErrorHandler([&](std::exception_ptr, const QString&) { ++uncaught; });
    host.on("register", Answer::error("broken"));
    VoiceEntryHost entry(&service, {});
    ASSERT_TRUE(spinUntil([&] { return host.calls().size() == 1; }));
    test::drainEvents();
    EXPECT_EQ(uncaught, 0);
    // The handler refers to the local counter, so it is cleared before the counter goes out of
    // scope.
    setUncaughtErrorHandler({});
}

TEST(VoiceErrorTimerRules, ClearsOnlyTheSameErrorAfterThreeSeconds) {
    FakeTime time;
    int resets = 0;
    VoiceErrorTimer timer(time, [&] { ++resets; });
    timer.stateChanged(true);
    time.advance(2999);
    EXPECT_EQ(resets, 0);
    time.advance(1);
    EXPECT_EQ(resets, 1);

    timer.stateChanged(true);
    time.advance(2000);
    timer.stateChanged(false);  // replaced within 3 s
    time.advance(5000);
    EXPECT_EQ(resets, 1);

    timer.stateChanged(true);
    time.advance(2000);
    timer.stateChanged(true);  // a new error restarts the wait
    time.advance(2000);
    EXPECT_EQ(resets, 1);
    // The second error came 2000 ms after the first, and 2000 ms more passed without a reset. This
    // last 1000 completes 3000 counted from the second error.
    time.advance(1000);
    EXPECT_EQ(resets, 2);
}

}  // namespace
}  // namespace orvel::shell
