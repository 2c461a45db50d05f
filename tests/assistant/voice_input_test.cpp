/*
 * Tests voice input in the assistant chat. decideVoiceInput is checked over a table of
 * capabilities, permission answers and cloud fallback settings, giving either a message or leave
 * to listen. The screen tests then follow the whole path: the composer asks for voice, VoiceInput
 * opens the sheet, speech events from the fake platform change it, and the heard text comes back
 * into a property of the root item. The sheet slides on fake motion, so a test has to run it
 * before looking at the result.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "VoiceTesting.h"
#include "assistant/voice/SpeechEngine.h"
#include "assistant/voice/VoiceInput.h"
#include "chats/conversation/MessageComposerModel.h"
#include "core/host/AppMessenger.h"
#include "core/providers/ProviderScope.h"
#include "support/AwaitTask.h"
#include "support/FakeMotion.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"

// Both registration functions live at global scope, so they are declared before the namespaces
// open.
void qml_register_types_Orvel_Assistant();
void qml_register_types_Orvel_Chats();

namespace orvel::assistant {
namespace {

using namespace test;
using orvel::test::awaitTask;
using orvel::test::drainEvents;
using orvel::test::spinUntil;

TEST(VoiceInputDecisions, FollowThePermissionTheRecognitionAndTheCloudFallback) {
    const QString toPhone = QStringLiteral("Голосом — в приложении на телефоне. Здесь напишите словами.");
    const QString allow = QStringLiteral("Нужен доступ к микрофону — разрешите его в настройках телефона.");
    const QString offline = QStringLiteral(
        "На этом телефоне нет распознавания речи без интернета. Включите «сервер Orvel» в «ИИ на телефоне» или "
        "напишите.");
    struct Case {
        const char* name;
        std::optional<EncodableMap> capabilities;  // none: no native side
        bool permissionAnswer;
        bool cloudFallback;
        VoiceInputDecision expected;
    };
    // A decision holds either a text to show or nullopt with the on-device flag. With both kinds
    // of recognition on offer the device wins whatever the fallback is. Network recognition alone
    // depends on it: allowed gives {nullopt, false}, not allowed gives the offline text. In the
    // second and third cases "permission" is missing, so the answer to requestPermission decides.
    const std::vector<Case> cases{
        {"no native side", std::nullopt, false, true, {toPhone}},
        {"refused microphone", EncodableMap{{"on_device", true}}, false, true, {allow}},
        {"granted on asking", EncodableMap{{"on_device", true}}, true, true, {std::nullopt, true}},
        {"network with the fallback",
         EncodableMap{{"network", true}, {"permission", true}},
         false,
         true,
         {std::nullopt, false}},
        {"network without the fallback",
         EncodableMap{{"network", true}, {"permission", true}},
         false,
         false,
         {offline}},
        {"on the device without the fallback",
         EncodableMap{{"on_device", true}, {"network", true}, {"permission", true}},
         false,
         false,
         {std::nullopt, true}},
        {"on the device with the fallback",
         EncodableMap{{"on_device", true}, {"network", true}, {"permission", true}},
         false,
         true,
         {std::nullopt, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new messenger for each case, so handlers from one row do not leak into the next.
        engine::EngineMessenger messenger;
        FakeHost speech(messenger, "orvel/speech");
        // With no capabilities in the row no handler is registered, and the engine sees a platform
        // that does not answer, as where there is no native side.
        if (c.capabilities) speech.on("capabilities", Answer::of(*c.capabilities));
        if (c.capabilities) speech.on("requestPermission", Answer::of(c.permissionAnswer));
        auto engine = std::make_shared<SpeechEngine>(messenger.appSide());
        EXPECT_EQ(awaitTask(decideVoiceInput(engine, c.cloudFallback)), c.expected);
    }
    // A missing engine is accepted and gives the same advice as a missing native side.
    EXPECT_EQ(awaitTask(decideVoiceInput(nullptr, true)), VoiceInputDecision{toPhone}) << "no speech engine";
}

// The assistant chat's voice input as its screen wires it: the composer's microphone asks, the
// listening sheet opens over the page and what it closes with comes back.
struct VoiceSheetScreen : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeVoicePlatform platform{messenger};
    orvel::test::SettingsKit settings;
    std::unique_ptr<ProviderScope> scope;
    orvel::test::QmlHarness qml;
    chats::MessageComposerModel composer;
    orvel::test::FakeMotion motion;  // the sheet's slide in and out

    void SetUp() override {
        // Using the addresses keeps both modules' type registrations linked in, since the QML
        // below imports them by name.
        [[maybe_unused]] volatile auto assistantTypes = &qml_register_types_Orvel_Assistant;
        [[maybe_unused]] volatile auto chatsTypes = &qml_register_types_Orvel_Chats;
        setAppMessenger(messenger.appSide());
        // Has to come before the page exists, because the decision to open the sheet rests on the
        // offered capabilities.
        platform.offerEverything();
        scope = std::make_unique<ProviderScope>(std::vector<ProviderOverride>{settings.override()});
        scope->attachTo(qml.qml().rootContext());
        // Lets the composer offer the microphone. With no text typed, a click on its "send" button
        // raises onVoiceRequested.
        composer.setHasVoice(true);
        // The page sits in a PageStackView so that the sheet can open over it. The composer is
        // passed in from C++, its voiceRequested signal calls voice.ask(page), and the sheet's
        // outcome lands in heard, which stays empty when nothing comes back.
        ASSERT_TRUE(qml.create(
            "import QtQuick\nimport Orvel.Design\nimport Orvel.Chats\nimport Orvel.Assistant\n"
            "SnackScope {\n"
            "  id: screen\n"
            "  property var composer\n"
            "  property string heard\n"
            "  PageStackView {\n"
            "    anchors.fill: parent\n"
            "    initialPage: Component { Item {\n"
            "      id: page\n"
            "      VoiceInput {\n"
            "        id: voice\n"
            "        sheet: Component { VoiceSheet {} }\n"
            "        onHeard: (text) => screen.heard = text\n"
            "      }\n"
            "      ChatComposer { anchors.bottom: parent.bottom; width: parent.width; model: screen.composer }\n"
            "      Connections { target: screen.composer; function onVoiceRequested() { voice.ask(page) } }\n"
            "    } }\n"
            "  }\n"
            "}\n",
            {{QStringLiteral("composer"), QVariant::fromValue(&composer)}}));
        ASSERT_TRUE(qml.show({400, 600}));
    }
    void TearDown() override {
        // The window goes before the container and the messenger that its items use.
        qml.close();
        scope.reset();
        setAppMessenger(nullptr);
    }
    // Lets the sheet's transition run to its end.
    void slide() {
        // Runs the fake motion, then drains what its end has queued, then lets the scene settle.
        // Items are looked up only after all three.
        motion.run(1000);
        drainEvents();
        qml.settle();
    }

    QString sheetText() {
        QQuickItem* text = qml.visible("voice-text");
        return text ? text->property("text").toString() : QString();
    }
    void openSheet() {
        // Counted before the click, so that the wait also works for a second sheet in the same
        // test: with one listen behind it, it waits for the second.
        const int listens = platform.count(platform.speech, "start");
        qml.click(qml.visible("send"));
        ASSERT_TRUE(spinUntil([&] { return platform.count(platform.speech, "start") > listens; }));
        slide();
        ASSERT_TRUE(qml.visible("voice-text"));
    }
    // The slide has to run first, as the sheet stays visible until its way out has ended.
    bool sheetClosed() {
        slide();
        return qml.visible("voice-sheet") == nullptr;
    }
};

TEST_F(VoiceSheetScreen, DoneAppearsWithTheFirstHeardTextAndSendsIt) {
    openSheet();
    EXPECT_EQ(sheetText(), QStringLiteral("Слушаю…"));
    EXPECT_FALSE(qml.visible("voice-done"));
    ASSERT_EQ(platform.count(platform.speech, "start"), 1);
    EXPECT_EQ(platform.speech.calls().last().arguments.find("on_device_only")->asBool(), true)
        << "with the cloud fallback on, the flag follows recognition on the device";
    // Not final, so the sheet stays open. Blank text must not bring up the done button, or it
    // could send nothing.
    platform.speechEvents.send(result("  "));
    qml.settle();
    EXPECT_FALSE(qml.visible("voice-done")) << "a blank partial is no text yet";
    platform.speechEvents.send(result("найди кафе "));
    qml.settle();
    // The sheet shows the partial as it came, with its trailing space. The text handed back below
    // is trimmed.
    EXPECT_EQ(sheetText(), QStringLiteral("найди кафе "));
    QQuickItem* done = qml.visible("voice-done");
    ASSERT_TRUE(done);
    qml.click(done);
    ASSERT_TRUE(sheetClosed());
    ASSERT_TRUE(spinUntil([&] { return !qml.root->property("heard").toString().isEmpty(); }));
    EXPECT_EQ(qml.root->property("heard").toString(), QStringLiteral("найди кафе"));
    // Done ends the listen from the app's side, with no final result from the platform, so
    // recognition has to be told to stop.
    EXPECT_GE(platform.count(platform.speech, "stop"), 1);
}

TEST_F(VoiceSheetScreen, AnErrorHidesDoneAndAFinalResultClosesTheSheetItself) {
    openSheet();
    platform.speechEvents.send(result("найди"));
    // The error comes after a partial text, so this checks that the earlier "найди" neither stays
    // on screen nor can still be sent.
    platform.speechEvents.send(EncodableMap{{"error", "no_match"}});
    qml.settle();
    EXPECT_EQ(sheetText(), QStringLiteral("Не расслышал. Скажите ещё раз."));
    EXPECT_FALSE(qml.visible("voice-done"));
    qml.click(qml.visible("voice-cancel"));
    ASSERT_TRUE(sheetClosed());
    drainEvents();
    EXPECT_EQ(qml.root->property("heard").toString(), QString()) << "cancelled: nothing comes back";

    // Opened again on the same page, which shows that a cancelled sheet leaves the voice input
    // ready for another round.
    openSheet();
    platform.speechEvents.send(result("позвони маме", true));
    // A final result closes the sheet with no click, and its text comes back as done would have
    // sent it.
    ASSERT_TRUE(sheetClosed());
    ASSERT_TRUE(spinUntil([&] { return !qml.root->property("heard").toString().isEmpty(); }));
    EXPECT_EQ(qml.root->property("heard").toString(), QStringLiteral("позвони маме"));
}

}  // namespace
}  // namespace orvel::assistant
