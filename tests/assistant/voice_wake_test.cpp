/*
 * Checks the wake-word code from the decision to listen down to the native channels: when the
 * spotter may run, which detections count, how the name is recognised and cut from an utterance,
 * and what the service sends and reports. The policy, guard and text tests need no platform; the
 * guard runs on fake time so that its pauses and windows can be hit to the millisecond. The
 * service tests script the platform's channels and read back the commands and scores.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "VoiceTesting.h"
#include "assistant/voice/WakePolicy.h"
#include "assistant/voice/WakeTriggerGuard.h"
#include "assistant/voice/WakeWordService.h"
#include "assistant/voice/WakeWords.h"
#include "support/AwaitTask.h"

namespace orvel::assistant {
namespace {

using namespace test;
using orvel::test::awaitTask;
using orvel::test::drainEvents;
using orvel::test::FakeTime;

TEST(WakePolicy, TheFirstRuleThatFitsDecides) {
    struct Case {
        const char* name;
        WakePolicyInput input;
        WakeMode expected;
    };
    // Everything but the arguments is favourable here, so a result of off is down to visibility,
    // background permission or platform.
    const auto ready = [](AppVisibility visibility, bool background, WakePlatform platform = WakePlatform::windows) {
        return WakePolicyInput{platform, visibility, true, background, true, false, true};
    };
    // Starts from a case that gives foreground and flips one field, so that field alone causes the
    // off result. Negation suits all four uses: enabled, permission and available turn false,
    // while inCall turns true.
    const auto without = [&](bool WakePolicyInput::*field) {
        WakePolicyInput input = ready(AppVisibility::Foreground, true);
        input.*field = !(input.*field);
        return input;
    };
    // Background permission does not matter in front: the first case lacks it and still gives
    // foreground. On ios it does not help behind either, and web stays off even in front.
    const std::vector<Case> cases{
        {"in front", ready(AppVisibility::Foreground, false), WakeMode::foreground},
        {"behind, background allowed", ready(AppVisibility::Background, true), WakeMode::background},
        {"behind, background not allowed", ready(AppVisibility::Background, false), WakeMode::off},
        {"behind on ios", ready(AppVisibility::Background, true, WakePlatform::ios), WakeMode::off},
        {"in front on ios", ready(AppVisibility::Foreground, true, WakePlatform::ios), WakeMode::foreground},
        {"web in front", ready(AppVisibility::Foreground, true, WakePlatform::web), WakeMode::off},
        {"switched off", without(&WakePolicyInput::enabled), WakeMode::off},
        {"no permission", without(&WakePolicyInput::permission), WakeMode::off},
        {"spotter unavailable", without(&WakePolicyInput::available), WakeMode::off},
        {"in a call", without(&WakePolicyInput::inCall), WakeMode::off},
    };
    for (const Case& c : cases) EXPECT_EQ(c.input.mode(), c.expected) << c.name;
}

// The threshold is inclusive: 0.3 passes where 0.29 does not. The pause runs from the last
// accepted detection, so the refusals at 2000 and 2999 ms do not restart it and the detection at
// exactly 3000 ms passes.
TEST(WakeTriggerGuardRules, ADetectionWithinThreeSecondsOfTheLastIsRefused) {
    FakeTime time;
    WakeTriggerGuard guard(time);
    EXPECT_FALSE(guard.accept({0.29})) << "under the threshold";
    EXPECT_TRUE(guard.accept({0.3}));
    time.advance(2000);
    EXPECT_FALSE(guard.accept({0.95})) << "2 s later";
    time.advance(999);
    EXPECT_FALSE(guard.accept({0.95})) << "2.999 s after the accepted one";
    time.advance(1);
    EXPECT_TRUE(guard.accept({0.95}));
    EXPECT_TRUE(WakeEvent{}.score == 1.0) << "an event without a score counts as certain";
}

TEST(WakeTriggerGuardRules, FalseTriggersRaiseTheThresholdUpToItsLimitAndGoodOnesLowerIt) {
    FakeTime time;
    WakeTriggerGuard guard(time);
    // Triggers one minute apart put any three in a row within two minutes, well inside the
    // ten-minute window.
    const auto falseTriggers = [&](int n) {
        for (int i = 0; i < n; ++i) {
            guard.noteFalseTrigger();
            time.advance(60'000);
        }
    };
    falseTriggers(2);
    EXPECT_DOUBLE_EQ(guard.threshold(), 0.3) << "two are not enough";
    falseTriggers(1);
    EXPECT_NEAR(guard.threshold(), 0.4, 1e-9);
    // The count starts afresh after each rise. If it did not, triggers four to six would each add
    // 0.1 and give 0.7 instead of 0.5.
    falseTriggers(3);
    EXPECT_NEAR(guard.threshold(), 0.5, 1e-9);
    // Thirty triggers are ten rises, which would add 1.0 without the cap; the threshold stops at
    // 0.3 + 0.4 = 0.7.
    falseTriggers(30);
    EXPECT_NEAR(guard.threshold(), 0.7, 1e-9) << "the offset stops at 0.4";
    EXPECT_FALSE(guard.accept({0.69}));
    guard.noteGoodTrigger();
    EXPECT_NEAR(guard.threshold(), 0.65, 1e-9);
    // One good trigger takes off 0.05, so seven already bring 0.65 down to 0.3; the other thirteen
    // test the floor.
    for (int i = 0; i < 20; ++i) guard.noteGoodTrigger();
    EXPECT_NEAR(guard.threshold(), 0.3, 1e-9) << "and never goes under the base";

    // Three false triggers spread over more than ten minutes do not count together.
    guard.noteFalseTrigger();
    // 300,001 ms and then 300,000 ms put the third trigger 600,001 ms after the first, one
    // millisecond past ten minutes, so only two still count.
    time.advance(300'001);
    guard.noteFalseTrigger();
    time.advance(300'000);
    guard.noteFalseTrigger();
    EXPECT_NEAR(guard.threshold(), 0.3, 1e-9);
    // Comes at the same instant as the third. With the second, 300,000 ms back, that makes three
    // in the window.
    guard.noteFalseTrigger();
    EXPECT_NEAR(guard.threshold(), 0.4, 1e-9) << "the last three are within the window";
}

TEST(WakeWordText, TheNameIsFoundWithinOneEdit) {
    struct Case {
        const char* word;
        bool wake;
    };
    // Case, punctuation and ё are evened out before comparing, so "ОРВЕЛ," matches exactly. One
    // substitution ("арвел"), insertion ("Орвелл") or deletion ("орел") still passes; "Орвеллл"
    // needs two edits and "вел" two as well, so both fail.
    const std::vector<Case> cases{
        {"Орвел", true},     {"орвёл", true}, {"ОРВЕЛ,", true},   {"Орвелл!", true}, {"арвел", true},
        {"Orvel", true},     {"orwel", true}, {"орвил", true},    {"орел", true},    {"Орвеллл", false},
        {"оррвелло", false}, {"кафе", false}, {"орвелаа", false}, {"вел", false},    {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWakeWord(QString::fromUtf8(c.word)), c.wake) << c.word;
    // The digit goes along with the hyphen, comma, space and exclamation mark; what is left is
    // lower-case letters with ё turned into е.
    EXPECT_EQ(normalizeWakeWord(QStringLiteral("Ёлка-2, Tree!")), QStringLiteral("елкаtree"));
    // Two substitutions, о to а and е to э. Against an empty string the distance is the other
    // string's length, 3 for "abc".
    EXPECT_EQ(editDistance(QStringLiteral("орвел"), QStringLiteral("арвэл")), 2);
    EXPECT_EQ(editDistance(QString(), QStringLiteral("abc")), 3);
}

TEST(WakeWordText, StripsTheNameAndAGreetingBeforeIt) {
    struct Case {
        const char* utterance;
        const char* stripped;
    };
    // A greeting is cut only when the name follows it, so "Привет, как дела" stays whole. Leading
    // punctuation goes even without a name, as in ", найди кафе", and runs of spaces shrink to
    // one. A name more than one edit off, as in the last case, is left in the text.
    const std::vector<Case> cases{
        {"Привет, Орвел, найди кафе", "найди кафе"},
        {"  Орвелл! Поставь   будильник ", "Поставь будильник"},
        {"Орвел", ""},
        {"Эй Орвел — напомни позвонить", "напомни позвонить"},
        {"okay orvel, call mom", "call mom"},
        {"Привет, как дела", "Привет, как дела"},
        {"Привет", "Привет"},
        {", найди кафе", "найди кафе"},
        {"Орвеллллл найди", "Орвеллллл найди"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripWakePrefix(QString::fromUtf8(c.utterance)), QString::fromUtf8(c.stripped)) << c.utterance;
}

// The platform starts without answers. A test that wants a working native side calls
// offerEverything() first; otherwise commands meet a channel nobody answers.
struct WakeServiceFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeVoicePlatform platform{messenger};
    WakeWordService service{messenger.appSide()};
};

TEST_F(WakeServiceFixture, DetectionStartsTheSpotterAndReportsEachScoreUntilCancelled) {
    platform.offerEverything();
    // Off gives no handle at all, so a caller must check for null before cancelling.
    EXPECT_EQ(service.detect(WakeMode::off, {}), nullptr);
    drainEvents();
    EXPECT_TRUE(platform.wake.calls().isEmpty()) << "off starts nothing";

    std::vector<double> scores;
    auto detection = service.detect(WakeMode::background, [&](const WakeEvent& e) { scores.push_back(e.score); });
    drainEvents();
    ASSERT_TRUE(platform.wakeEvents.listening());
    ASSERT_EQ(platform.wake.methods(), QStringList{"start"});
    const EncodableValue& args = platform.wake.calls()[0].arguments;
    EXPECT_EQ(args.find("mode")->asString(), QStringLiteral("background"));
    // The same 0.3 that WakeTriggerGuard starts from before any false trigger.
    EXPECT_EQ(*args.find("threshold"), EncodableValue(0.3));
    EncodableList keywords;
    for (const QString& line : WakeWordService::keywords()) keywords.emplace_back(line);
    EXPECT_EQ(*args.find("keywords"), EncodableValue(keywords));
    EXPECT_EQ(keywords.size(), 3u);
    EXPECT_EQ(keywords[0], EncodableValue("▁OR V EL :2.0 #0.25 @ORVEL"));

    // Five events give four scores: the integer 1 reads as 1.0, a map without a score takes the
    // default of 1.0, and a value that is not a map is dropped.
    platform.wakeEvents.send(EncodableMap{{"score", 0.8}, {"keyword", "ORVEL"}});
    platform.wakeEvents.send(EncodableMap{{"score", 1}});
    platform.wakeEvents.send(EncodableMap{{"keyword", "ORVEL"}});
    platform.wakeEvents.send(EncodableValue("not a map"));
    // A speech listen ends at a channel error, but wake detection has to survive one, or a single
    // microphone fault would end it for good; the 0.5 sent next must still arrive.
    platform.wakeEvents.fail(QStringLiteral("mic"));
    platform.wakeEvents.send(EncodableMap{{"score", 0.5}});
    EXPECT_EQ(scores, (std::vector<double>{0.8, 1.0, 1.0, 0.5})) << "errors are ignored and the subscription stays";

    // One cancel does both halves: it drops the event subscription and sends stop to the spotter.
    detection->cancel();
    drainEvents();
    EXPECT_EQ(platform.wakeEvents.cancels, 1);
    EXPECT_EQ(platform.wake.methods(), (QStringList{"start", "stop"}));
}

// With nobody answering, the commands finish quietly and availability reads false. Once a handler
// exists its errors are passed on, so a refused pause is not mistaken for an absent native side.
TEST_F(WakeServiceFixture, CommandsWithoutANativeSideAnswerNothingAndFailNothing) {
    EXPECT_FALSE(awaitTask(service.isWakeWordAvailable()));
    EXPECT_NO_THROW(awaitTask(service.pauseWakeWord()));
    EXPECT_NO_THROW(awaitTask(service.resumeWakeWord()));
    EXPECT_NO_THROW(awaitTask(service.stopWakeWord()));
    platform.wake.on("available", Answer::of(EncodableValue()));
    EXPECT_FALSE(awaitTask(service.isWakeWordAvailable())) << "null reads false";
    platform.wake.on("available", Answer::of(true));
    EXPECT_TRUE(awaitTask(service.isWakeWordAvailable()));
    platform.wake.on("pause", Answer::error("busy"));
    EXPECT_THROW(awaitTask(service.pauseWakeWord()), engine::PlatformException);
}

}  // namespace
}  // namespace orvel::assistant
