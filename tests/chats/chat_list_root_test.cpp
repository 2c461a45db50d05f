#include "ChatListScene.h"
#include "chats/list/ChatListScreens.h"
#include "core/host/AppMessenger.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"
#include "shell/shell/AppRootEntry.h"
#include "shell/shell/AppShell.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/SettingsKit.h"
#include "support/ShellInputsKit.h"

void qml_register_types_Orvel_Shell();

namespace orvel::test {
namespace {

// The offline banner is the chats' host in the root chain: it stands above every screen.
TEST_F(ChatListScene, TheRootAppShowsTheOfflineBannerAboveEveryScreen) {
    [[maybe_unused]] volatile auto shellTypes = &qml_register_types_Orvel_Shell;
    chats::registerChatListScreens();
    engine::EngineMessenger messenger;
    setAppMessenger(messenger.appSide());
    SettingsKit settings(QJsonObject{{"onboarded", true}, {"language", "ru"}});
    ShellTestInputs inputs;
    std::vector<ProviderOverride> overrides{settings.override()};
    inputs.addTo(overrides);
    {
        ProviderScope scope(std::move(overrides));
        scope.attachTo(qml().rootContext());
        shell::AppShell shell(scope.container(), &qml());
        scope.container().notifier(inputs.session).set(AuthState::signedIn());
        scope.container().read(data::onlineStatusProvider);
        scope.container().notifier(data::onlineStatusProvider).setState(false);

        ASSERT_TRUE(create("import Orvel.Shell\nAppRoot {}\n"));
        ASSERT_TRUE(show({1000, 800}));
        shell.attachWindow(window.get());

        QQuickItem* bar = item("offline-banner-bar");
        ASSERT_TRUE(bar);
        ASSERT_TRUE(spinUntil([&] { return item("homeScaffold") != nullptr; }));
        ASSERT_TRUE(spinUntil([&] { return bar->height() > 20; }));
        // The router's pages and the call and voice hosts are inside the banner, below its bar.
        QQuickItem* holder = bar->parentItem()->childItems().back();
        EXPECT_TRUE(item("IncomingCallHost", holder));
        EXPECT_TRUE(item("homeScaffold", holder));
        EXPECT_DOUBLE_EQ(holder->mapToScene({0, 0}).y(), bar->height());

        scope.container().notifier(data::onlineStatusProvider).setState(true);
        EXPECT_TRUE(spinUntil([&] { return bar->height() == 0; }));
        closeScene();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setAppMessenger(nullptr);
}

}  // namespace
}  // namespace orvel::test
