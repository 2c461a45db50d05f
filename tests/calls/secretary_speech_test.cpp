// The settings' voice sample through the receptionist's speech synthesis channel: what goes to the
// host, and how a host without it (as this desktop edition's) reads as no speech.

#include <gtest/gtest.h>

#include "account/settings/SettingsServices.h"
#include "calls/CallsArea.h"
#include "calls/secretary/SecretarySpeechSampler.h"
#include "core/host/AppMessenger.h"
#include "orvel/engine/StandardCodec.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"

namespace orvel::calls {
namespace {

using test::awaitTask;
using Answer = test::FakeHost::Answer;

// Plays the host's end of the speech synthesis channel, so a test sees both the arguments that
// leave the app and what the sampler makes of each answer. The host and the sampler share one
// messenger, which is declared first and so outlives both. A method with no scripted answer
// behaves as on a host without speech. The last test uses no fixture: it reads the sampler that
// the calls area provides to the settings.
struct SpeechChannel : ::testing::Test {
    engine::EngineMessenger messenger;
    test::FakeHost host{messenger, "orvel/secretary_tts"};
    SecretarySpeechSampler sampler{messenger.appSide()};
};

TEST_F(SpeechChannel, TheSampleAsksForRussianThenStopsAndSpeaksInTheChosenVoice) {
    host.on("available", Answer::of(true));
    // An empty value is a null answer: the call succeeded and has nothing to return.
    host.on("stop", Answer::of(engine::EncodableValue()));
    host.on("speak", Answer::of(engine::EncodableValue()));
    EXPECT_TRUE(awaitTask(sampler.isAvailable(QStringLiteral("female"))));
    awaitTask(sampler.stop());
    awaitTask(sampler.speak(QStringLiteral("female"), QStringLiteral("Здравствуйте!")));

    // The exact list also shows that each sampler call sends one message and no more.
    ASSERT_EQ(host.methods(), (QStringList{"available", "stop", "speak"}));
    EXPECT_EQ(host.calls()[0].arguments.find("locale")->asString(), QStringLiteral("ru-RU"));
    EXPECT_TRUE(host.calls()[1].arguments.isNull());
    const engine::EncodableValue& speak = host.calls()[2].arguments;
    EXPECT_EQ(speak.find("text")->asString(), QStringLiteral("Здравствуйте!"));
    EXPECT_EQ(speak.find("locale")->asString(), QStringLiteral("ru-RU"));
    EXPECT_EQ(speak.find("voice")->asString(), QStringLiteral("female"));
}

TEST_F(SpeechChannel, NoNativeSideAnErrorOrNullReadAsNoSpeech) {
    // Nothing scripted: the host has no speech synthesis, as on this desktop.
    EXPECT_FALSE(awaitTask(sampler.isAvailable(QStringLiteral("male"))));
    // A missing native side is swallowed here, unlike the scripted error further down.
    EXPECT_NO_THROW(awaitTask(sampler.stop()));
    EXPECT_NO_THROW(awaitTask(sampler.speak(QStringLiteral("male"), QStringLiteral("x"))));

    host.on("available", Answer::error(QStringLiteral("no_voice")));
    EXPECT_FALSE(awaitTask(sampler.isAvailable(QStringLiteral("male"))));
    // This replaces the error scripted above. Null is not a yes, so it counts as no speech.
    host.on("available", Answer::of(engine::EncodableValue()));
    EXPECT_FALSE(awaitTask(sampler.isAvailable(QStringLiteral("male"))));

    host.on("speak", Answer::error(QStringLiteral("busy")));
    EXPECT_ANY_THROW(awaitTask(sampler.speak(QStringLiteral("male"), QStringLiteral("x"))))
        << "a failure of a host that has speech is passed on";
}

TEST(SpeechSamplerInstall, TheCallsAreaGivesTheSettingsItsSpeech) {
    AreaInstall install;
    calls::installCallsArea(install);
    // The messenger lives outside the container, so it is cleared here in case an earlier test
    // left one.
    setAppMessenger(nullptr);
    ProviderContainer container;
    const std::shared_ptr<account::SpeechSampler> sampler = container.read(account::speechSamplerProvider);
    // The sampler exists even without an engine; the lack of speech shows only in its answer.
    ASSERT_TRUE(sampler);
    EXPECT_FALSE(awaitTask(sampler->isAvailable(QStringLiteral("male")))) << "no engine, no speech";
}

}  // namespace
}  // namespace orvel::calls
