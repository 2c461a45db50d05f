/*
 * Tests the voice entry host from the strip's content up to clicks in a real window. A request
 * comes from a hotkey, a hook or the launch channel, runs through VoiceController over a fake
 * speech platform, and ends with the assistant chat opened in the router or with an error in the
 * strip. HostFixture builds the container with fake time, settings and router, and
 * HostScreenFixture adds a QML window on top. Work is queued on the event loop, so the tests call
 * drainEvents() before they look at the outcome.
 */
#include <gtest/gtest.h>

#include "support/EnglishTexts.h"
#include "support/QtPrinters.h"

#include "VoiceTesting.h"
#include "account/settings/AssistantSwitches.h"
#include "assistant/chat/PendingAssistantPrompt.h"
#include "assistant/voice/AskAssistant.h"
#include "assistant/voice/VoiceEntryHostModel.h"
#include "assistant/voice/VoiceProviders.h"
#include "assistant/voice/VoiceStripContent.h"
#include "core/async/Clock.h"
#include "core/async/Spawn.h"
#include "core/hooks/ShellHooks.h"
#include "core/host/AppMessenger.h"
#include "core/navigation/Navigator.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"
#include "support/AwaitTask.h"
#include "support/ChannelCall.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"
#include "support/ShellInputsKit.h"

// Defined at global scope by the QML module's registration code, so it has to be declared outside
// the namespaces to link.
void qml_register_types_Orvel_Assistant();

namespace orvel::assistant {
namespace {

using namespace test;
using orvel::test::drainEvents;
using orvel::test::FakeTime;
using orvel::test::spinUntil;

TEST(VoiceStrip, ShowsEachStateWithItsTextAndButton) {
    struct Case {
        VoiceState state;
        VoiceStripContent expected;
    };
    using B = VoiceStripButton;
    // Idle, done and an error without a code leave the strip hidden. "network" and "not_available"
    // share a text, but only the latter offers typing instead. Thinking without a text keeps the
    // strip visible with an empty line, while listening falls back to "Слушаю…".
    const std::vector<Case> cases{
        {VoiceState::idle(), {false, false, "", B::none}},
        {VoiceState::of(VoicePhase::done, "найди кафе"), {false, false, "", B::none}},
        {VoiceState{VoicePhase::error, "", std::nullopt}, {false, false, "", B::none}},
        {VoiceState::of(VoicePhase::cue), {true, false, "Слушаю…", B::cancel}},
        {VoiceState::of(VoicePhase::listening), {true, false, "Слушаю…", B::cancel}},
        {VoiceState::of(VoicePhase::listening, "найди"), {true, false, "найди", B::cancel}},
        {VoiceState::of(VoicePhase::thinking), {true, false, "", B::cancel}},
        {VoiceState::of(VoicePhase::thinking, "найди кафе"), {true, false, "найди кафе", B::cancel}},
        {VoiceState::failed("empty"), {true, true, "Скажите, что сделать: «Орвел, найди …»", B::none}},
        {VoiceState::failed("no_match"), {true, true, "Не расслышал. Скажите ещё раз.", B::none}},
        {VoiceState::failed("no_permission"), {true, true, "Нужен доступ к микрофону.", B::none}},
        {VoiceState::failed("network"), {true, true, "Голосом здесь не получится — напишите.", B::none}},
        {VoiceState::failed("not_available"), {true, true, "Голосом здесь не получится — напишите.", B::typeInstead}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.text.toStdString());
        EXPECT_EQ(voiceStripContent(c.state), c.expected);
    }
    EXPECT_EQ(voiceStripButtonLabel(B::typeInstead), QStringLiteral("Написать"));
    EXPECT_EQ(voiceStripButtonLabel(B::cancel), QStringLiteral("Отмена"));
    // Switches the texts to English while it lives, so the Russian expectations have to come
    // before it.
    orvel::test::EnglishTexts english;
    EXPECT_EQ(voiceStripContent(VoiceState::failed("not_available")).text,
              QStringLiteral("Voice won't work here — please type instead."));
    EXPECT_EQ(voiceStripButtonLabel(B::typeInstead), QStringLiteral("Type"));
}

// The voice entry host's assistant part over a real container, a router, fake time and the fake
// platform's channels on the app's messenger.
struct HostFixture : ::testing::Test {
    // The fakes below register on this messenger, so it is declared before them and outlives them.
    engine::EngineMessenger messenger;
    FakeVoicePlatform platform{messenger};
    FakeHost entries{messenger, "orvel/voice_entry"};
    FakeTime time;
    orvel::test::SettingsKit settings;
    // Stands in for the call state: a test sets it through the container, and the inCallProvider
    // override watches it.
    NotifierProvider<orvel::test::TestValue<bool>> inCall = orvel::test::testValue("testInCall", false);
    std::shared_ptr<shell::Router> router;
    std::unique_ptr<ProviderScope> scope;

    void SetUp() override {
        // Set before the container is built, so that whatever reads the app's messenger from it
        // gets the one the fakes listen on.
        setAppMessenger(messenger.appSide());
        startScope();
    }
    // The container; `extra` overrides come after the fixture's own.
    void startScope(std::vector<ProviderOverride> extra = {}) {
        // A test may call this again after SetUp(). The old container is destroyed first, before
        // the router it was given is replaced, so two containers never live side by side.
        // Messenger, time and settings carry over.
        scope.reset();
        router = std::make_shared<shell::Router>(
            shell::RouteTable::application(), [](const Location&) { return std::optional<QString>(); },
            QStringLiteral("/chats"));
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settings.override());
        // Passed by address: the fixture keeps ownership, and time has to outlive the container.
        // It does, since TearDown() resets the scope.
        overrides.push_back(timersProvider.overrideWithValue(&time));
        overrides.push_back(navigatorProvider.overrideWithValue(std::shared_ptr<Navigator>(router)));
        // It watches instead of reading once, so a later set() on the test value recomputes the
        // in-call state and what depends on it.
        overrides.push_back(inCallProvider.overrideWith([p = inCall](Ref& ref) { return ref.watch(p); }));
        overrides.push_back(cuePlayerProvider.overrideWithValue(std::make_shared<NoCue>()));
        for (ProviderOverride& o : extra) overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
    }
    void TearDown() override {
        // The container goes while the app's messenger is still set, so that teardown can still
        // reach it.
        scope.reset();
        setAppMessenger(nullptr);
    }

    // Plays nothing and completes at once, so a listen goes from the cue to listening without
    // waiting for a sound.
    class NoCue final : public CuePlayer {
    public:
        QCoro::Task<> playCue() override { co_return; }
        void tap() override {}
    };

    ProviderContainer& container() { return scope->container(); }
    VoiceController& controller() { return *container().read(voiceControllerProvider); }
    std::unique_ptr<VoiceEntryHostModel> mountHost() {
        auto host = std::make_unique<VoiceEntryHostModel>();
        host->attach(container());
        // attach() starts work that finishes on the event loop, such as reading the initial
        // launch. Draining here hands back a host that has settled.
        drainEvents();
        return host;
    }
};

TEST_F(HostFixture, AHeardRequestOpensTheAssistantChatAndAnErrorClearsAfterThreeSeconds) {
    platform.offerEverything();
    auto host = mountHost();
    // Without a text the assistant has to listen, so the task stays open until a result or a
    // timeout ends it.
    orvel::test::Watched<void> asked(askAssistant(container(), std::nullopt, VoiceEntrySource::hotkey));
    drainEvents();
    EXPECT_TRUE(host->stripVisible());
    EXPECT_EQ(host->stripText(), QStringLiteral("Слушаю…"));
    EXPECT_EQ(host->buttonKind(), QStringLiteral("cancel"));
    // The true marks the result as final, which ends the listen and completes the task with no
    // further event.
    platform.speechEvents.send(result("Орвел, найди кафе", true));
    ASSERT_TRUE(asked.done());
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/chat/orvel"));
    EXPECT_FALSE(host->stripVisible()) << "done takes no space";

    orvel::test::Watched<void> silent(askAssistant(container(), std::nullopt, VoiceEntrySource::hotkey));
    drainEvents();
    // Nothing was said, so the listen runs out and the strip shows the same text as for
    // "no_match", with no button.
    time.advance(VoiceController::kListenTimeoutMs);
    drainEvents();
    ASSERT_TRUE(silent.done());
    EXPECT_EQ(host->stripText(), QStringLiteral("Не расслышал. Скажите ещё раз."));
    EXPECT_EQ(host->buttonKind(), QString());
    // Checks both sides of the limit: one millisecond before it the error is still there, and the
    // last millisecond clears it.
    time.advance(VoiceErrorTimer::kClearAfterMs - 1);
    EXPECT_TRUE(host->stripVisible());
    time.advance(1);
    EXPECT_EQ(controller().state(), VoiceState::idle());
    EXPECT_FALSE(host->stripVisible());
}

TEST_F(HostFixture, TheChatsAskButtonsAndTheHotkeyNameTheirSource) {
    platform.offerEverything();
    std::vector<VoiceEntrySource> sources;
    // A real controller whose prompt callback stores the source and sends nothing, so the test
    // sees which source each hook names.
    auto recording = std::make_shared<VoiceController>(
        std::make_shared<SpeechEngine>(appMessenger()), nullptr, std::make_shared<NoCue>(),
        [&sources](QString, VoiceEntrySource source) -> QCoro::Task<> {
            sources.push_back(source);
            co_return;
        },
        systemClock(), time);
    auto hooks = std::make_shared<ShellHooks>();
    // Rebuilds the container with the recording controller and empty hooks, dropping the one made
    // in SetUp().
    startScope({voiceControllerProvider.overrideWithValue(recording), shellHooksProvider.overrideWithValue(hooks)});
    // Fills the hooks object from the container. Before this call askAssistantFromScreen is empty,
    // and calling an empty function would throw.
    plugAssistantHooks(container());
    ASSERT_TRUE(hooks->askAssistantFromScreen);

    hooks->askAssistantFromScreen();
    drainEvents();
    // The final result ends the first listen before the hotkey starts the second, so two separate
    // sources are recorded.
    platform.speechEvents.send(result("найди кафе", true));
    hooks->askAssistantFromHotkey();
    drainEvents();
    platform.speechEvents.send(result("найди кафе", true));
    EXPECT_EQ(sources, std::vector<VoiceEntrySource>({VoiceEntrySource::button, VoiceEntrySource::hotkey}));
}

TEST_F(HostFixture, LaunchRequestsGoToTheAssistantAndTheInitialOneIsReadOnce) {
    platform.offerEverything();
    // The answer has to be in place before mountHost(), because mounting the host is what asks for
    // it.
    entries.on("initialLaunch", Answer::of(EncodableMap{{"text", "Орвел, напомни про встречу"}, {"source", "widget"}}));
    auto host = mountHost();
    EXPECT_EQ(entries.methods(), QStringList{"initialLaunch"});
    // The name at the start of the phrase is dropped: "Орвел, напомни про встречу" is handed over
    // as "напомни про встречу".
    EXPECT_EQ(controller().state(), VoiceState::of(VoicePhase::done, "напомни про встречу"));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/chat/orvel"));

    orvel::test::callChannel(entries.channel(), "launch", EncodableMap{{"text", "найди кафе"}, {"source", "assist"}});
    drainEvents();
    EXPECT_EQ(controller().state(), VoiceState::of(VoicePhase::done, "найди кафе"));
    // Two pages are the start page and the chat. The second request found the chat already open
    // and pushed nothing.
    EXPECT_EQ(router->pageNames().size(), 2) << "the open chat is not pushed again";
    EXPECT_EQ(platform.count(platform.speech, "start"), 0) << "a request with a text is not listened for";

    // The blank text is parsed as no text, so this request starts the first listen of the test.
    orvel::test::callChannel(entries.channel(), "launch", EncodableMap{{"text", "  "}, {"source", "qs_tile"}});
    drainEvents();
    EXPECT_EQ(controller().state(), VoiceState::of(VoicePhase::listening)) << "without a text it listens";
    EXPECT_EQ(platform.count(platform.speech, "start"), 1);

    // Destroying the host takes its handler out of the sink, so a later deliver() must not reach a
    // dead object.
    host.reset();
    EXPECT_NO_THROW(container().read(voiceRequestSinkProvider)->deliver(QStringLiteral("после"))) << "no handler left";
}

TEST_F(HostFixture, TheWakeWordModeFollowsTheSettingsTheCallAndTheVisibility) {
    platform.offerEverything();
    auto host = mountHost();
    EXPECT_EQ(platform.count(platform.speech, "capabilities"), 0) << "switched off: not even asked";
    EXPECT_EQ(host->wakeMode(), WakeMode::off);

    auto& switches = container().notifier(account::assistantSwitchesProvider);
    // Switching the setting on is enough to start the wake word: the host follows the settings
    // without being mounted again.
    orvel::test::awaitTask(switches.setWakeWord(true));
    drainEvents();
    EXPECT_EQ(host->wakeMode(), WakeMode::foreground);
    ASSERT_TRUE(platform.wakeEvents.listening());
    EXPECT_EQ(platform.wake.calls().last().arguments.find("mode")->asString(), QStringLiteral("foreground"));

    // During a call the mode goes off and the event stream is closed too, so the microphone is not
    // held by two sides.
    container().notifier(inCall).set(true);
    drainEvents();
    EXPECT_EQ(host->wakeMode(), WakeMode::off);
    EXPECT_FALSE(platform.wakeEvents.listening());
    container().notifier(inCall).set(false);
    drainEvents();
    EXPECT_EQ(host->wakeMode(), WakeMode::foreground) << "back after the call";

    container().notifier(appVisibilityProvider).set(AppVisibility::Background);
    drainEvents();
    EXPECT_EQ(host->wakeMode(), WakeMode::off) << "listening from the tray is not allowed";
    // The app is still in the background here, so this second switch alone moves the mode from off
    // to background.
    orvel::test::awaitTask(switches.setWakeWordInBackground(true));
    drainEvents();
    EXPECT_EQ(host->wakeMode(), WakeMode::background);
    EXPECT_EQ(platform.wake.calls().last().arguments.find("mode")->asString(), QStringLiteral("background"));

    // The new answer has no "permission" entry. The return to the foreground makes the host look
    // again, and the missing entry counts as not granted, so the mode is off although both
    // switches are on.
    platform.speech.on("capabilities", Answer::of(EncodableMap{{"on_device", true}}));
    container().notifier(appVisibilityProvider).set(AppVisibility::Foreground);
    drainEvents();
    EXPECT_EQ(host->wakeMode(), WakeMode::off) << "no microphone permission";
}

// The strip in the host's overlay, in a real window, driven by clicks.
struct HostScreenFixture : HostFixture {
    orvel::test::QmlHarness qml;

    void SetUp() override {
        HostFixture::SetUp();
        // Taking the address keeps the linker from dropping the type registration, without which
        // the QML import would fail. The volatile stops the unused variable from being optimised
        // away.
        [[maybe_unused]] volatile auto types = &qml_register_types_Orvel_Assistant;
        // The container is attached to the root context before loading, so the overlay finds its
        // providers while it is being created.
        scope->attachTo(qml.qml().rootContext());
        ASSERT_TRUE(qml.load("import Orvel.Assistant\nItem { VoiceEntryOverlay {} }\n", {400, 300}));
    }
    void TearDown() override {
        // The window closes first, as its items still use the container that the base class
        // destroys.
        qml.close();
        HostFixture::TearDown();
    }
    // Gives an empty string when the strip's text is not visible, so a missing strip fails a
    // comparison instead of crashing.
    QString stripText() {
        QQuickItem* text = qml.visible("orvel-call-text");
        return text ? text->property("text").toString() : QString();
    }
};

TEST_F(HostScreenFixture, CancelEndsTheListenAndTypeOpensTheChat) {
    platform.offerEverything();
    orvel::test::Watched<void> asked(askAssistant(container(), std::nullopt, VoiceEntrySource::hotkey));
    drainEvents();
    qml.settle();
    ASSERT_TRUE(qml.visible("orvel-call-strip"));
    EXPECT_EQ(stripText(), QStringLiteral("Слушаю…"));
    QQuickItem* cancel = qml.visible("voice-cancel");
    ASSERT_TRUE(cancel);
    // Cancelling completes the pending task, returns the state to idle and leaves the router on
    // "/chats", since nothing was heard.
    qml.click(cancel);
    drainEvents();
    ASSERT_TRUE(asked.done());
    EXPECT_EQ(controller().state(), VoiceState::idle());
    qml.settle();
    EXPECT_FALSE(qml.visible("orvel-call-strip"));
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/chats"));

    // Recognition that is not available here: "Написать" opens the chat with the state back to idle.
    platform.speech.on("start", Answer::notImplemented());
    orvel::test::Watched<void> again(askAssistant(container(), std::nullopt, VoiceEntrySource::hotkey));
    drainEvents();
    qml.settle();
    EXPECT_EQ(stripText(), QStringLiteral("Голосом здесь не получится — напишите."));
    EXPECT_FALSE(qml.visible("voice-cancel"));
    QQuickItem* type = qml.visible("voice-type");
    ASSERT_TRUE(type);
    qml.click(type);
    // Checked right after the click, without drainEvents(): the state is reset and the chat opened
    // within the click itself.
    EXPECT_EQ(controller().state(), VoiceState::idle());
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/chat/orvel"));
    qml.settle();
    EXPECT_FALSE(qml.visible("orvel-call-strip"));
}

}  // namespace
}  // namespace orvel::assistant
