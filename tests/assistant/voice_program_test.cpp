/*
 * Runs the assistant and shell areas together in one provider scope, over a messenger where fake
 * hosts stand on the hotkey and desktop channels. One test presses the hotkey and follows it
 * through the router to the assistant chat; the other clicks the composer's button in a small QML
 * scene and reads the snack it leads to. Both end by checking the fixture's count of uncaught
 * errors, so a voice path that fails where nobody awaits it still fails the test.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "assistant/AssistantArea.h"
#include "assistant/voice/VoiceProviders.h"
#include "chats/conversation/MessageComposerModel.h"
#include "core/async/Spawn.h"
#include "core/host/AppMessenger.h"
#include "core/providers/ProviderScope.h"
#include "design/kit/snacks/SnackScope.h"
#include "shell/ShellArea.h"
#include "shell/routing/Router.h"
#include "shell/shell/AppShell.h"
#include "support/FakeHost.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"
#include "support/ShellInputsKit.h"

void qml_register_types_Orvel_Assistant();
void qml_register_types_Orvel_Chats();

namespace orvel::assistant {
namespace {

using orvel::test::FakeHost;
using orvel::test::spinUntil;

// The program as this edition runs it: the host answers the hotkey channel, and nothing answers the
// speech, wake-word and voice entry channels.
struct ProgramFixture : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeHost hotkey{messenger, "orvel/hotkey"};
    FakeHost desktop{messenger, "orvel/desktop"};
    orvel::test::SettingsKit settings{QJsonObject{{"onboarded", true}, {"language", "ru"}}};
    orvel::test::ShellTestInputs inputs;
    std::unique_ptr<ProviderScope> scope;
    // Raised by the handler set in SetUp, which captures this fixture, so TearDown has to clear
    // that handler before the fixture goes.
    int uncaught = 0;

    // The messenger and the error handler are set before any provider exists. Both areas write
    // into one AreaInstall, and its container steps run last because they need the scope's
    // container.
    void SetUp() override {
        setAppMessenger(messenger.appSide());
        setUncaughtErrorHandler([this](std::exception_ptr, const QString&) { ++uncaught; });
        hotkey.on("register", FakeHost::Answer::of(true));
        AreaInstall install;
        installAssistantArea(install);
        shell::installShellArea(install);
        std::vector<ProviderOverride> overrides{settings.override()};
        inputs.addTo(overrides);
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        for (const auto& step : install.withContainer) step(scope->container());
    }
    // The scope goes first, while the messenger and the error handler are still in place for
    // whatever its teardown does. The messenger pointer is then cleared because it points into a
    // member that dies with the fixture.
    void TearDown() override {
        scope.reset();
        setUncaughtErrorHandler({});
        setAppMessenger(nullptr);
    }
};

TEST_F(ProgramFixture, TheHotkeyOpensTheAssistantChatForTyping) {
    shell::AppShell shell(scope->container(), nullptr);
    scope->container().notifier(inputs.session).set(AuthState::signedIn());
    ASSERT_EQ(shell.router()->currentLocation(), QStringLiteral("/chats"));
    hotkey.callApp("pressed");
    ASSERT_TRUE(spinUntil([&] { return shell.router()->currentLocation() == QStringLiteral("/chat/orvel"); }));
    // Lets work queued behind the route change finish, so that a late voice failure would show in
    // the two checks below.
    orvel::test::drainEvents();
    EXPECT_EQ(scope->container().read(voiceControllerProvider)->state(), VoiceState::idle()) << "no strip, no error";
    EXPECT_EQ(uncaught, 0);
}

TEST_F(ProgramFixture, TheComposerMicrophoneSaysToType) {
    // Reading the addresses into volatile locals keeps a reference to each registration function,
    // so a linker that drops unreferenced objects keeps the QML types the scene imports.
    [[maybe_unused]] volatile auto assistantTypes = &qml_register_types_Orvel_Assistant;
    [[maybe_unused]] volatile auto chatsTypes = &qml_register_types_Orvel_Chats;
    orvel::test::QmlHarness qml;
    scope->attachTo(qml.qml().rootContext());
    chats::MessageComposerModel composer;
    composer.setHasVoice(true);
    ASSERT_TRUE(
        qml.create("import QtQuick\nimport Orvel.Design\nimport Orvel.Chats\nimport Orvel.Assistant\n"
                   "SnackScope {\n"
                   "  id: screen\n"
                   "  property var composer\n"
                   "  VoiceInput { id: voice }\n"
                   "  ChatComposer { anchors.bottom: parent.bottom; width: parent.width; model: screen.composer }\n"
                   "  Connections { target: screen.composer; function onVoiceRequested() { voice.ask(screen) } }\n"
                   "}\n",
                   {{QStringLiteral("composer"), QVariant::fromValue(&composer)}}));
    ASSERT_TRUE(qml.show({400, 300}));
    // With voice on and no text typed, the item named "send" acts as the microphone.
    QQuickItem* microphone = qml.visible("send");
    ASSERT_TRUE(microphone);
    qml.click(microphone);
    auto* snacks = qobject_cast<design::SnackScope*>(qml.root);
    ASSERT_TRUE(spinUntil([&] { return !snacks->queue()->currentText().isEmpty(); }));
    EXPECT_EQ(snacks->queue()->currentText(),
              QStringLiteral("Голосом — в приложении на телефоне. Здесь напишите словами."));
    EXPECT_EQ(uncaught, 0);
    // The scene refers to composer, which is declared after qml and so destroyed before it;
    // closing here ends that use in time.
    qml.close();
}

}  // namespace
}  // namespace orvel::assistant
