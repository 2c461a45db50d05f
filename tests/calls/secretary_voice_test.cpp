// The receptionist aloud: a fake native side on the speech channels ("orvel/speech",
// "orvel/speech/events") and on "orvel/secretary_tts" decides whether a run talks or types, hears the
// caller's partial and final results, and is stopped by a hang-up; fake time bounds the voice check
// and the listening window. Without a native side (this desktop) the run types.

#include <gtest/gtest.h>

#include "assistant/VoiceTesting.h"
#include "calls/secretary/LiveSecretaryService.h"
#include "calls/secretary/SecretarySpeech.h"
#include "support/AwaitTask.h"

namespace orvel::calls {
namespace {

using assistant::SpeechEngine;
using assistant::test::Answer;
using assistant::test::EncodableMap;
using assistant::test::EncodableValue;
using assistant::test::FakeVoicePlatform;
using assistant::test::result;

// Runs the receptionist against a scripted device and checks what is said aloud, when listening
// starts and stops, and which card comes out. A test scripts the channels of a VoiceRig, calls
// start(), then sends recognition events or moves the fake time. The scripting has to come first,
// because the voice check begins with the run. One handled event can queue another, so the events
// are drained several times after each step before a test looks at the result.
void settleVoice() {
    for (int i = 0; i < 8; ++i) test::drainEvents();
}

// One device's speech: the fake platform, the synthesis side and a run of the receptionist on them.
struct VoiceRig {
    // Members are initialised before this body runs, so the transcript, speech engine and
    // synthesis already exist. The callbacks keep the rig's address, so a rig has to stay where it
    // was built.
    VoiceRig() {
        LiveSecretaryService::Deps deps;
        deps.transcript = transcript;
        deps.myUserId = QStringLiteral("alice");
        deps.myName = [] { return QStringLiteral("Алиса"); };
        // Keeps the card for the test and finishes at once, so sending never holds up the end of a
        // run.
        deps.sendCard = [this](SecretaryCard c) -> QCoro::Task<> {
            cards << c;
            co_return;
        };
        // The speech gets the same transcript as the service, so spoken lines, heard replies and
        // typed replies all end up in one list.
        deps.buildSpeech = [this] { return buildSecretarySpeech(transcript, tts, engine, &time); };
        service = LiveSecretaryService::create(std::move(deps));
    }
    // A device that recognises on the device and speaks: every answer at once.
    void offerVoice() {
        platform.offerEverything();
        synthesis.on("available", Answer::of(true));
        synthesis.on("speak", Answer::of(EncodableValue()));
        synthesis.on("stop", Answer::of(EncodableValue()));
    }
    void start() {
        SecretaryRequest request;
        request.call.callId = QStringLiteral("c-1");
        request.call.conversationId = QStringLiteral("dm:alice:bob");
        // The run is only started and watched, not awaited: it goes on while the test sends
        // events, and `running` tells when it is over.
        running = std::make_unique<test::Watched<void>>(service->runReceptionist(request));
        settleVoice();
    }
    // Leaves out the availability and stop calls. A text that is not a string counts as an empty
    // line, so the number of spoken lines stays right.
    QStringList spoken() const {
        QStringList out;
        for (const engine::MethodCall& call : synthesis.calls())
            if (call.method == QLatin1String("speak"))
                out << call.arguments.find("text")->asString().value_or(QString());
        return out;
    }
    int starts() const { return platform.count(platform.speech, "start"); }
    void hear(const EncodableValue& event) {
        platform.speechEvents.send(event);
        settleVoice();
    }

    test::FakeTime time;
    engine::EngineMessenger messenger;
    FakeVoicePlatform platform{messenger};
    test::FakeHost synthesis{messenger, "orvel/secretary_tts"};
    std::shared_ptr<SpeechEngine> engine = std::make_shared<SpeechEngine>(messenger.appSide());
    std::shared_ptr<SecretaryTts> tts = std::make_shared<SecretaryTts>(messenger.appSide(), QStringLiteral("female"));
    std::shared_ptr<SecretaryTranscript> transcript = std::make_shared<SecretaryTranscript>(&time);
    QList<SecretaryCard> cards;
    std::shared_ptr<LiveSecretaryService> service;
    // Declared last and so destroyed first, before the service and the channels that its run uses.
    std::unique_ptr<test::Watched<void>> running;
};

TEST(SecretaryVoice, TheRunSpeaksListensOnTheDeviceAndTakesTheFinalOrTheLastPartialText) {
    VoiceRig rig;
    rig.offerVoice();
    rig.start();
    EXPECT_FALSE(rig.transcript->typedMode());
    // With every answer immediate, start() already takes the run through the voice check and the
    // greeting and into listening.
    ASSERT_EQ(rig.spoken().size(), 1);
    EXPECT_TRUE(rig.spoken()[0].endsWith(QStringLiteral("Скажите, по какому вопросу вы звоните?")));
    const engine::EncodableValue& speak = rig.synthesis.calls().last().arguments;
    EXPECT_EQ(speak.find("locale")->asString(), QStringLiteral("ru-RU"));
    EXPECT_EQ(speak.find("voice")->asString(), QStringLiteral("female"));
    ASSERT_EQ(rig.starts(), 1) << "listening begins once the greeting was spoken";
    // The capability check is not relied on alone: the start request itself asks for recognition
    // on the device.
    EXPECT_EQ(rig.platform.speech.calls().last().arguments.find("on_device_only")->asBool(), true);
    EXPECT_FALSE(rig.transcript->isWaitingForTypedReply());

    rig.hear(result("Насчёт"));
    // A final result ends the listening at once. No time has passed, yet the next question is
    // spoken and a second recognition begins.
    rig.hear(result("Насчёт ремонта", true));
    ASSERT_EQ(rig.spoken().size(), 2);
    EXPECT_EQ(rig.spoken()[1], QStringLiteral("Понятно. Это срочно?"));
    ASSERT_EQ(rig.starts(), 2);

    // Only partial results within the window: the last one counts.
    rig.hear(result("да"));
    // One millisecond before the end of the window the run still waits; the next one closes it and
    // "да" is taken as the reply.
    rig.time.advance(LiveSecretaryService::kListenWindowMs - 1);
    settleVoice();
    EXPECT_EQ(rig.spoken().size(), 2);
    rig.time.advance(1);
    settleVoice();
    ASSERT_TRUE(rig.running->done());
    // "Насчёт ремонта" becomes the topic "Ремонта", without its opening word and with a capital
    // letter, and "да" to the second question makes it urgent.
    EXPECT_EQ(rig.spoken().last(), QStringLiteral("Спасибо! Передам: Ремонта. Отмечу, что срочно. До свидания!"));
    // Greeting, reply, question, reply, farewell: the caller's lines are 1 and 3, marked by false.
    EXPECT_EQ(rig.transcript->lines().size(), 5u);
    EXPECT_EQ(rig.transcript->lines()[1], (SecretaryLine{false, QStringLiteral("Насчёт ремонта")}));
    EXPECT_EQ(rig.transcript->lines()[3], (SecretaryLine{false, QStringLiteral("да")}));
    EXPECT_FALSE(rig.platform.speechEvents.listening()) << "no recognition is left running";
    ASSERT_EQ(rig.cards.size(), 1);
    EXPECT_EQ(rig.cards[0].topic, QStringLiteral("Ремонта"));
    EXPECT_EQ(rig.cards[0].urgency, SecretaryUrgency::urgent);
    // Neither the voice check nor a listening window leaves a timer behind.
    EXPECT_EQ(rig.time.pendingTimers(), 0);
}

TEST(SecretaryVoice, ARecognitionErrorGivesWhatWasHeardSoFar) {
    VoiceRig rig;
    rig.offerVoice();
    rig.start();
    rig.hear(result("Насчёт ремонта"));
    // The error ends the listening without any time passing, and the earlier partial text is
    // enough for the next question to follow.
    rig.platform.speechEvents.send(EncodableMap{{"error", "no_match"}});
    settleVoice();
    ASSERT_EQ(rig.spoken().size(), 2);
    EXPECT_EQ(rig.spoken()[1], QStringLiteral("Понятно. Это срочно?"));
}

TEST(SecretaryVoice, AHangUpWhileListeningStopsSpeechAndRecognitionAndSendsTheCard) {
    VoiceRig rig;
    rig.offerVoice();
    rig.start();
    ASSERT_TRUE(rig.platform.speechEvents.listening());
    // Counted beforehand because recognition may already have been stopped in the normal course;
    // only a further stop proves the hang-up's effect.
    const int stopsBefore = rig.platform.count(rig.platform.speech, "stop");
    rig.service->stopReceptionist();
    settleVoice();
    ASSERT_TRUE(rig.running->done());
    EXPECT_FALSE(rig.platform.speechEvents.listening());
    EXPECT_GT(rig.platform.count(rig.platform.speech, "stop"), stopsBefore);
    EXPECT_TRUE(rig.synthesis.methods().contains(QStringLiteral("stop")));
    EXPECT_EQ(rig.spoken().size(), 1) << "nothing is said after the stop";
    ASSERT_EQ(rig.cards.size(), 1);
    // The caller said nothing before hanging up, so the card is sent but marked as holding no
    // message.
    EXPECT_FALSE(rig.cards[0].leftMessage);
    EXPECT_EQ(rig.time.pendingTimers(), 0);
}

// What the device offers decides, once per run, whether the receptionist talks.
TEST(SecretaryVoice, VoiceNeedsRecognitionOnTheDeviceTheMicrophoneAndSynthesis) {
    struct Case {
        const char* what;
        bool onDevice, permission;
        // Also sets how many permission requests are expected: none when empty, otherwise exactly
        // one.
        std::optional<bool> granted;  // none: never asked
        bool synthesis;
        bool voice;
    };
    for (const Case& c : {Case{"everything", true, true, std::nullopt, true, true},
                          Case{"permission granted on asking", true, false, true, true, true},
                          Case{"permission refused", true, false, false, true, false},
                          Case{"network recognition only", false, true, std::nullopt, true, false},
                          Case{"no synthesis", true, true, std::nullopt, false, false}}) {
        SCOPED_TRACE(c.what);
        VoiceRig rig;
        // Network recognition is offered in every case, so it never makes up for missing
        // recognition on the device: with "on_device" false the result is typing, even with the
        // permission given.
        rig.platform.speech.on(
            "capabilities",
            Answer::of(EncodableMap{{"on_device", c.onDevice}, {"network", true}, {"permission", c.permission}}));
        if (c.granted) rig.platform.speech.on("requestPermission", Answer::of(*c.granted));
        rig.synthesis.on("available", Answer::of(c.synthesis));
        // The check is called directly, without a run, so the permission count below comes from
        // this one call.
        EXPECT_EQ(test::awaitTask(isVoiceAvailable(rig.engine, rig.tts)), c.voice);
        EXPECT_EQ(rig.platform.count(rig.platform.speech, "requestPermission"), c.granted ? 1 : 0);
    }
}

TEST(SecretaryVoice, ACheckThatTakesLongerThanThreeSecondsOrFailsMeansTyping) {
    {
        VoiceRig rig;
        rig.offerVoice();
        // The answer never comes, so only the time limit can end the check.
        rig.platform.speech.on("capabilities", Answer::never());
        rig.start();
        EXPECT_TRUE(rig.transcript->lines().empty()) << "the greeting waits for the check";
        // The limit is exact: nothing is written one millisecond before it, and the typed greeting
        // appears when it is reached.
        rig.time.advance(SecretarySpeech::kVoiceCheckMs - 1);
        settleVoice();
        EXPECT_TRUE(rig.transcript->lines().empty());
        rig.time.advance(1);
        settleVoice();
        EXPECT_TRUE(rig.transcript->typedMode());
        EXPECT_TRUE(rig.transcript->isWaitingForTypedReply());
        EXPECT_TRUE(rig.spoken().isEmpty());
        EXPECT_EQ(rig.starts(), 0);
    }
    VoiceRig rig;
    rig.offerVoice();
    // A failed check needs no time limit: the run turns to typing without the clock being moved.
    rig.platform.speech.on("capabilities", Answer::error(QStringLiteral("broken")));
    rig.start();
    EXPECT_TRUE(rig.transcript->typedMode());
    EXPECT_TRUE(rig.transcript->isWaitingForTypedReply());
}

TEST(SecretaryVoice, AHangUpDuringTheVoiceCheckEndsTheRunBeforeTheGreeting) {
    VoiceRig rig;
    rig.offerVoice();
    rig.platform.speech.on("capabilities", Answer::never());
    rig.start();
    rig.service->stopReceptionist();
    // Passing the limit after the hang-up shows that the late end of the check does not bring the
    // greeting back.
    rig.time.advance(SecretarySpeech::kVoiceCheckMs);
    settleVoice();
    ASSERT_TRUE(rig.running->done());
    EXPECT_TRUE(rig.transcript->lines().empty());
    // A run stopped this early still sends its card.
    ASSERT_EQ(rig.cards.size(), 1);
    EXPECT_FALSE(rig.cards[0].leftMessage);
}

// This desktop: no native side on any channel, so the run types, quietly and at once.
TEST(SecretaryVoice, WithoutANativeSideTheRunTypes) {
    VoiceRig rig;  // nothing scripted: every method answers "not implemented"
    rig.start();
    EXPECT_TRUE(rig.transcript->typedMode());
    EXPECT_TRUE(rig.transcript->isWaitingForTypedReply()) << "no wait for the 3 s bound";
    EXPECT_TRUE(rig.spoken().isEmpty());
    EXPECT_EQ(rig.starts(), 0);
    rig.transcript->submitTypedReply(QStringLiteral("Насчёт ремонта"));
    settleVoice();
    EXPECT_EQ(rig.transcript->lines()[2], (SecretaryLine{true, QStringLiteral("Понятно. Это срочно?")}));
    EXPECT_TRUE(rig.spoken().isEmpty()) << "typed lines are not spoken";
    // Also ends a run that waits for typing, so nothing is left running when the rig is destroyed.
    rig.service->stopReceptionist();
    settleVoice();
    EXPECT_TRUE(rig.running->done());
}

}  // namespace
}  // namespace orvel::calls
