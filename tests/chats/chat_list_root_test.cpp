#include "ChatListScene.h"
#include "chats/list/ChatListScreens.h"
#include "data/net/NetProviders.h"
#include "shell/ShellTestSupport.h"
#include "core/host/AppMessenger.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "shell/shell/AppRootEntry.h"
#include "shell/shell/AppShell.h"
#include "support/FakeHost.h"
#include "support/AwaitTask.h"

void qml_register_types_Orvel_Shell();

namespace orvel::test {
namespace {

// The item of that name in the visual tree below `from`.
QQuickItem* below(QQuickItem* from, const char* name) {
    for (QQuickItem* child : from->childItems()) {
        if (child->objectName() == QLatin1String(name)) return child;
        if (QQuickItem* found = below(child, name)) return found;
    }
    return nullptr;
}

// The offline banner is the chats' host in the root chain: it stands above every screen.
TEST_F(ChatListScene, TheRootAppShowsTheOfflineBannerAboveEveryScreen) {
    [[maybe_unused]] volatile auto shellTypes = &qml_register_types_Orvel_Shell;
    registerChatListScreens();
    engine::EngineMessenger messenger;
    setAppMessenger(messenger.appSide());
    SettingsKit settings(QJsonObject{{"onboarded", true}, {"language", "ru"}});
    ShellTestInputs inputs;
    std::vector<ProviderOverride> overrides{
        settings.override()};
    inputs.addTo(overrides);
    {
        ProviderScope scope(std::move(overrides));
        scope.attachTo(qml().rootContext());
        AppShell shell(scope.container(), &qml());
        window = std::make_unique<QQuickWindow>();
        shell.attachWindow(window.get());
        scope.container().notifier(inputs.session).set(AuthState::signedIn());
        scope.container().read(onlineStatusProvider);
        scope.container().notifier(onlineStatusProvider).setState(false);

        QQmlComponent component(&qml());
        component.setData("import Orvel.Shell\nAppRoot {}\n", QUrl(QStringLiteral("qrc:/test/Root.qml")));
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window->resize(1000, 800);
        root->setSize(QSizeF(1000, 800));
        root->setParentItem(window->contentItem());
        window->show();

        QQuickItem* bar = below(root, "offline-banner-bar");
        ASSERT_TRUE(bar);
        ASSERT_TRUE(spinUntil([&] { return below(root, "homeScaffold") != nullptr; }));
        ASSERT_TRUE(spinUntil([&] { return bar->height() > 20; }, 2000));
        // The router's pages and the call and voice hosts are inside the banner, below its bar.
        QQuickItem* holder = bar->parentItem()->childItems().back();
        EXPECT_TRUE(below(holder, "IncomingCallHost"));
        EXPECT_TRUE(below(holder, "homeScaffold"));
        EXPECT_DOUBLE_EQ(holder->mapToScene({0, 0}).y(), bar->height());

        scope.container().notifier(onlineStatusProvider).setState(true);
        EXPECT_TRUE(spinUntil([&] { return bar->height() == 0; }, 2000));
        delete root;
        root = nullptr;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setAppMessenger(nullptr);
}

}  // namespace
}  // namespace orvel::test
