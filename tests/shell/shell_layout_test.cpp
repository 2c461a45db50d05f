/*
 * Runs the shell's QML and checks layout by width, lazy tabs, the root host chain, the page stack,
 * language change and the desktop settings. Tests drive it through provider notifiers, through
 * AppShell's home model and router, and through mouse and key events, then look items up by
 * objectName and read their geometry, visibility or properties. load() has to come before
 * resize(), which sizes the root item that load() creates. Changes that arrive through the event
 * loop need processEvents or spinUntil before they are checked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/host/AppMessenger.h"
#include "core/host/DesktopProviders.h"
#include "core/locale/AppLocale.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/screens/ScreenRegistry.h"
#include "core/settings/SettingsNotifiers.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/SettingsTexts.h"
#include "core/text/AppStrings.h"
#include "design/DesignQmlTypes.h"
#include "design/kit/snacks/SnackQueue.h"
#include "design/kit/snacks/SnackScope.h"
#include "design/motion/PageStack.h"
#include "shell/routing/Router.h"
#include "shell/shell/AppRootEntry.h"
#include "shell/shell/AppShell.h"
#include "shell/shell/HomeScaffoldModel.h"
#include "support/AnimationTime.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"
#include "support/ShellInputsKit.h"

// Declared by hand at global scope: inside the namespace below it would name a different function,
// and the call would not link.
void qml_register_types_Orvel_Shell();

namespace orvel::shell {
namespace {

using test::spinUntil;

// The real QML of the shell in an offscreen window, over a container with a signed-in session.
class ShellQml : public ::testing::Test {
protected:
    // The static flag limits type registration to once per process, also when the suite is set up
    // again in a repeated run.
    static void SetUpTestSuite() {
        static bool registered = false;
        if (registered) return;
        registered = true;
        qml_register_types_Orvel_Design();
        qml_register_types_Orvel_Shell();
    }

    // The overrides are complete before the scope is built, because it takes them by move. The
    // scope is attached to the root context before any QML is created. The session is signed in
    // last, so the attached shell meets the sign-in as a change of state.
    void SetUp() override {
        setAppMessenger(messenger.appSide());
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settings.override());
        inputs.addTo(overrides);
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        container = &scope->container();
        engine.addImportPath(QStringLiteral("qrc:/"));
        scope->attachTo(engine.rootContext());
        shell = std::make_unique<AppShell>(*container, &engine);
        shell->attachWindow(&window);
        container->notifier(inputs.session).set(AuthState::signedIn());
    }
    // Takes things down from user to provider: the items first, then the shell they are bound to,
    // then the scope that owns the container the shell was built on. The raw container pointer is
    // cleared before its owner goes.
    void TearDown() override {
        root.reset();
        // Objects given to deleteLater wait for an event loop to delete them. This deletes them
        // now, while the shell and the container still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        container = nullptr;
        scope.reset();
        setAppMessenger(nullptr);
    }

    // Builds the item from a two-line document held in memory, so `type` has to be a type name of
    // Orvel.Shell. On failure the QML errors are recorded and null is returned, which is why
    // callers wrap the call in ASSERT_TRUE. A second call replaces the former root.
    QQuickItem* load(const char* type) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import Orvel.Shell\n") + type + " {}\n",
                          QUrl(QStringLiteral("qrc:/shell-test.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (!root) return nullptr;
        // This sets the visual parent, not the owner: the item is still deleted through `root`.
        root->setParentItem(window.contentItem());
        return root.get();
    }
    // The root does not follow the window's size by itself, so both are resized. The event pass
    // then lets pending layout work run before a test reads geometry.
    void resize(int width, int height = 800) {
        window.resize(width, height);
        root->setSize(QSizeF(width, height));
        QCoreApplication::processEvents();
    }
    // The item of that name in the visual tree below `from` (the root when none).
    static QQuickItem* findIn(QQuickItem* from, const QString& name) {
        // Null in gives null out, so lookups can be nested: a missing tab inside
        // findIn(findIn(bar, tab), badge) ends as a null badge, not a crash.
        if (!from) return nullptr;
        // Depth first, and the first match wins. `from` itself is not compared, so the root's own
        // name is not found this way.
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem* found = findIn(child, name)) return found;
        }
        return nullptr;
    }
    QQuickItem* find(const char* name) const { return findIn(root.get(), QString::fromLatin1(name)); }
    // Every item in the visual tree below `from`.
    static QList<QQuickItem*> allIn(QQuickItem* from) {
        // An item comes before its own descendants in the list. Unlike findIn, this needs a
        // non-null `from`.
        QList<QQuickItem*> out;
        for (QQuickItem* child : from->childItems()) out << child << allIn(child);
        return out;
    }
    // isVisible() is the effective state, so an item under a hidden ancestor counts as not shown,
    // and so does one that does not exist.
    bool shown(const char* name) const {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    // A missing item gives -1, which matches no expected width, so the comparison fails with a
    // readable value.
    double widthOf(const char* name) const { return find(name) ? find(name)->width() : -1; }

    // Members are destroyed in reverse order, so the messenger, the settings and the engine
    // outlive the shell and the items that use them.
    engine::EngineMessenger messenger;
    // The tests start in Russian, which the Russian labels expected below rely on.
    test::SettingsKit settings{QJsonObject{{"onboarded", true}, {"language", "ru"}}};
    test::ShellTestInputs inputs;
    QQmlEngine engine;
    std::unique_ptr<ProviderScope> scope;
    // Borrowed from `scope`, and valid between SetUp and TearDown.
    ProviderContainer* container = nullptr;
    QQuickWindow window;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(ShellQml, WidthsSwitchBetweenBottomBarAndRailAndSizeTheColumns) {
    ASSERT_TRUE(load("HomeScaffold"));
    struct Case {
        int width;
        bool wide;
        double listColumn;
        bool sidePanel;
    };
    // The widths lie on both sides of the steps at 840 and 1200, where a step's own width already
    // belongs to the larger layout; 1440 is where the side panel joins.
    for (const Case& c : {Case{839, false, 0, false}, Case{840, true, 330, false}, Case{1199, true, 330, false},
                          Case{1200, true, 380, false}, Case{1440, true, 380, true}}) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        EXPECT_EQ(shown("bottomTabBar"), !c.wide);
        EXPECT_EQ(shown("sideNavRail"), c.wide);
        if (!c.wide) continue;
        EXPECT_EQ(widthOf("sideNavRail"), 76);
        EXPECT_EQ(widthOf("listColumn"), c.listColumn);
        EXPECT_EQ(shown("sidePanel"), c.sidePanel);
        // The pane takes what the rail, the list column, one more pixel and, if shown, the 361 px
        // of the side panel leave over. At 840 that is 840 - 76 - 330 - 1 = 433; at 1440 it is
        // 1440 - 76 - 380 - 1 - 361 = 622.
        const double pane = c.width - 76 - c.listColumn - 1 - (c.sidePanel ? 361 : 0);
        EXPECT_EQ(widthOf("chatPane"), pane);
    }
}

TEST_F(ShellQml, TheSidePanelHidesOnTheAssistantTabAndForTheAssistantChat) {
    ASSERT_TRUE(load("HomeScaffold"));
    resize(1440);
    EXPECT_TRUE(shown("sidePanel"));
    shell->home()->switchTab(2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("sidePanel"));
    // Back to the first tab, so that the next hiding is owed to the open chat and not to the
    // assistant tab.
    shell->home()->switchTab(0);
    container->notifier(chatToOpenProvider).set(QStringLiteral("orvel"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("sidePanel"));
    // With the chat cleared, width, tab and chat all allow the panel again, so the toggle alone
    // has to hide it.
    container->notifier(chatToOpenProvider).set(std::nullopt);
    container->notifier(sidePanelProvider).toggleSidePanel();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("sidePanel")) << "switched off";
}

TEST_F(ShellQml, TheTabsKeepTheirContentAcrossTheLayoutSwitch) {
    ASSERT_TRUE(load("HomeScaffold"));
    resize(600);
    QQuickItem* chats = find("branch-0");
    ASSERT_TRUE(chats);
    EXPECT_TRUE(chats->isVisible());
    ASSERT_TRUE(find("placeholder:ChatListTab"));
    // Crosses the step at 840, so the bottom bar gives way to the rail. `chats` is read again
    // afterwards, so the branch has to be moved and not rebuilt, or the pointer would dangle.
    resize(1300);
    EXPECT_EQ(find("branch-0"), chats) << "the same branch, moved";
    EXPECT_TRUE(chats->isVisible());
    shell->home()->switchTab(3);
    QCoreApplication::processEvents();
    // A tab that is left is hidden, not destroyed: the old pointer is still used here.
    EXPECT_FALSE(chats->isVisible());
    EXPECT_TRUE(find("branch-3")->isVisible());
}

TEST_F(ShellQml, ATabBranchIsBuiltWhenFirstShownAndKeptAfter) {
    ASSERT_TRUE(load("HomeScaffold"));
    resize(600);
    const QStringList screens = shell->home()->tabScreens();
    ASSERT_EQ(screens.size(), 4);
    // Each branch is known by its index, and its content by the screen name of that tab. A missing
    // branch and a branch without content both count as not built.
    const auto built = [&](int tab) {
        return findIn(find(QStringLiteral("branch-%1").arg(tab).toLatin1().constData()),
                      QStringLiteral("placeholder:") + screens.at(tab)) != nullptr;
    };
    EXPECT_TRUE(built(0));
    for (int tab = 1; tab < 4; ++tab) EXPECT_FALSE(built(tab)) << "tab " << tab << " not shown yet";
    shell->home()->switchTab(2);
    QCoreApplication::processEvents();
    // A second turn of the event loop, for work that the first one queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(built(2));
    shell->home()->switchTab(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(built(2)) << "keeps its state once built";
    // Going from 0 to 2 and back must not build the tab in between, nor the one after.
    EXPECT_FALSE(built(1));
    EXPECT_FALSE(built(3));
}

TEST_F(ShellQml, TheBadgeShowsUnreadChatsCappedAt99Plus) {
    ASSERT_TRUE(load("HomeScaffold"));
    resize(600);
    QQuickItem* bar = find("bottomTabBar");
    ASSERT_TRUE(bar);
    // Looks the badge up anew each time, so that a delegate rebuilt by the new count does not
    // leave an old pointer in use.
    auto badge = [&]() -> QQuickItem* {
        return findIn(findIn(bar, QStringLiteral("tab-chats")), QStringLiteral("badge"));
    };
    ASSERT_TRUE(badge());
    EXPECT_FALSE(badge()->isVisible());
    // 120 entries with 1 each: whether the entries or their sum is counted, the result is 120,
    // above the cap of 99.
    std::vector<ChatUnread> chats;
    for (int i = 0; i < 120; ++i) chats.push_back({QStringLiteral("c%1").arg(i), 1});
    container->notifier(inputs.chats).set(chats);
    QCoreApplication::processEvents();
    ASSERT_TRUE(badge());
    EXPECT_TRUE(badge()->isVisible());
    EXPECT_EQ(badge()->property("text").toString(), QStringLiteral("99+"));
}

TEST_F(ShellQml, TheRootAppShowsTheHomeScaffoldAndCtrlDigitsSwitchTabs) {
    ASSERT_TRUE(load("AppRoot"));
    resize(1000);
    window.show();
    const QStringList chain = {"SplashOverlay", "SceneBackdrop",   "NotificationRouter", "CrashUploadHost",
                               "DesktopShell",  "ApplicationHost", "IncomingCallHost",   "VoiceEntryHost"};
    // Each host found becomes the ancestor required of the next, so the list has to run from the
    // outermost host to the innermost. The search starts at the root each time, so a host in the
    // wrong place fails the ancestor check and not the lookup.
    QQuickItem* parent = root.get();
    for (const QString& name : chain) {
        QQuickItem* host = findIn(root.get(), name);
        ASSERT_TRUE(host) << name.toStdString();
        EXPECT_TRUE(parent->isAncestorOf(host)) << name.toStdString();
        parent = host;
    }
    ASSERT_TRUE(spinUntil([&] { return find("homeScaffold") != nullptr; }));
    // Ctrl with digit n selects index n - 1. Key 1 comes last, so that its index 0 is a real
    // change from 3.
    for (const auto& [key, tab] : {std::pair{Qt::Key_2, 1}, {Qt::Key_4, 3}, {Qt::Key_1, 0}}) {
        QTest::keyClick(&window, key, Qt::ControlModifier);
        EXPECT_EQ(shell->home()->currentIndex(), tab);
    }
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(shell->router()->currentLocation(), QStringLiteral("/settings"));
    ASSERT_TRUE(spinUntil([&] { return find("placeholder:SettingsScreen") != nullptr; }));
}

// The hosts an area provides for the root chain, as the areas' hosts are built: each holds the rest of
// the chain in its content item, below a strip of its own.
class ProbeHosts {
public:
    // Writes a small QML module into a temporary folder, makes it importable and registers its
    // types under the host names. Build it before loading AppRoot, so that the import path and the
    // names are in place when the chain is created.
    explicit ProbeHosts(QQmlEngine& engine) {
        EXPECT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("ProbeHosts")));
        // The engine finds a module by folder, so the folder name below the import path has to
        // equal the module name given here.
        write("qmldir", "module ProbeHosts\nProbeHost 1.0 ProbeHost.qml\nProbeStrip 1.0 ProbeStrip.qml\n");
        // The content item starts 20 px down, which makes the nesting measurable: pages inside two
        // such hosts begin at 40.
        write("ProbeHost.qml",
              "import QtQuick\n"
              "Item {\n"
              "  objectName: \"probeHost\"\n"
              "  anchors.fill: parent\n"
              "  property alias contentItem: content\n"
              "  Item { id: content; objectName: \"probeContent\"; anchors.fill: parent; anchors.topMargin: 20 }\n"
              "}\n");
        write("ProbeStrip.qml", "import QtQuick\nItem { objectName: \"probeStrip\"; anchors.fill: parent }\n");
        engine.addImportPath(folder_.path());
        // Both host names get the same component, so the two items also share the object name
        // probeHost.
        for (const char* host : {"ApplicationHost", "IncomingCallHost"})
            ScreenRegistry::instance().registerScreen(QString::fromLatin1(host),
                                                      {QStringLiteral("ProbeHosts"), QStringLiteral("ProbeHost")});
        ScreenRegistry::instance().registerScreen(QStringLiteral("VoiceEntryStrip"),
                                                  {QStringLiteral("ProbeHosts"), QStringLiteral("ProbeStrip")});
    }
    // The registry is a singleton that outlives the test. Names left in it would send later tests
    // to a module whose folder is gone.
    ~ProbeHosts() {
        for (const char* host : {"ApplicationHost", "IncomingCallHost", "VoiceEntryStrip"})
            ScreenRegistry::instance().removeScreen(QString::fromLatin1(host));
    }

private:
    // A failed ASSERT leaves this helper alone and the constructor goes on. The file is flushed
    // and closed when `file` goes out of scope.
    void write(const char* name, const QByteArray& text) {
        QFile file(folder_.filePath(QStringLiteral("ProbeHosts/") + QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QTemporaryDir folder_;
};

// Each host of the root chain by what it does: the splash covers the pages until it has played, the
// backdrop follows the live-background setting, the desktop shell takes dropped files and notification
// taps, and the hosts the areas provide hold the rest of the chain, the voice strip over the pages.
TEST_F(ShellQml, EachHostOfTheRootChainDoesItsPart) {
    test::AnimationTime frames;
    ProbeHosts probes(engine);
    test::FakeHost desktop(messenger, "orvel/desktop");
    ASSERT_TRUE(load("AppRoot"));
    resize(1000);
    window.show();
    // Moves the animations on by `ms`, then handles the events this has queued, so the next check
    // sees both.
    auto play = [&](int ms) {
        frames.run(ms);
        test::drainEvents();
    };
    play(100);

    QQuickItem* splash = find("SplashOverlay");
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->property("showing").toBool()) << "the first start plays the splash";
    // Now 1100 ms in, the splash still shows, because the store has not been reported as ready.
    play(1000);
    EXPECT_TRUE(splash->property("showing").toBool()) << "it waits for the user's chat store";
    container->notifier(inputs.store).set(LocalStoreState::Ready);
    // At most 200 steps of 100 ms, 20 seconds of animation time, so a splash that stays fails the
    // test instead of hanging it.
    for (int i = 0; i < 200 && splash->property("showing").toBool(); ++i) play(100);
    EXPECT_FALSE(splash->property("showing").toBool()) << "the splash gives way once the app is ready";
    EXPECT_TRUE(settings.store->containsKey(QStringLiteral("splash_seen")));

    QQuickItem* backdrop = find("SceneBackdrop");
    ASSERT_TRUE(backdrop);
    EXPECT_TRUE(backdrop->property("live").toBool());
    test::awaitTask(container->notifier(liveBackgroundProvider).selectLiveBackground(false));
    play(100);
    EXPECT_FALSE(backdrop->property("live").toBool()) << "the backdrop stills with the setting";

    // The call goes from the host to the app, as for files dropped on the window; the paths have
    // to end up in the pending files.
    desktop.callApp("onDrop", engine::EncodableMap{{"paths", engine::EncodableList{"/d/b.pdf"}}});
    EXPECT_EQ(container->read(pendingFilesProvider), QStringList{"/d/b.pdf"});
    // Moves away from the chats first, so that /chats below can only be the result of the tap.
    shell->router()->go(QStringLiteral("/settings"));
    desktop.callApp("onNotificationClick", engine::EncodableMap{{"tag", "dm_lena"}});
    play(100);
    EXPECT_EQ(shell->router()->currentLocation(), QStringLiteral("/chats"));
    EXPECT_EQ(container->read(chatToOpenProvider), std::optional<QString>(QStringLiteral("dm_lena")))
        << "the tapped chat opens in the pane of the wide layout";

    // The application host holds the call host, which holds the pages, each in its content item.
    const QList<QQuickItem*> hosts = [&] {
        QList<QQuickItem*> out;
        for (QQuickItem* item : allIn(root.get()))
            if (item->objectName() == QLatin1String("probeHost")) out << item;
        return out;
    }();
    ASSERT_EQ(hosts.size(), 2);
    // The probes share one name, so the outer one is told by ancestry and not by its place in the
    // list.
    QQuickItem* outer = hosts[0]->isAncestorOf(hosts[1]) ? hosts[0] : hosts[1];
    QQuickItem* inner = outer == hosts[0] ? hosts[1] : hosts[0];
    EXPECT_TRUE(outer->isAncestorOf(inner));
    QQuickItem* pages = find("rootSnackHost");
    ASSERT_TRUE(pages);
    EXPECT_TRUE(findIn(inner, QStringLiteral("probeContent"))->isAncestorOf(pages));
    // Two nested content items, each 20 px down, give 20 + 20 = 40 in scene coordinates.
    EXPECT_EQ(pages->mapToScene(QPointF(0, 0)).y(), 40) << "each host decides where the pages go";
    QQuickItem* strip = find("probeStrip");
    ASSERT_TRUE(strip);
    // z orders siblings, so the strip's parent is compared with the pages and not the strip
    // itself.
    EXPECT_GT(strip->parentItem()->z(), pages->z()) << "the voice strip lies over the pages";
    EXPECT_TRUE(strip->isVisible());
}

TEST_F(ShellQml, ASettingThatCannotBeSavedIsReportedOnceAboveThePages) {
    ASSERT_TRUE(load("AppRoot"));
    resize(1000);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return find("homeScaffold") != nullptr; }));
    auto* host = qobject_cast<design::SnackScope*>(find("rootSnackHost"));
    ASSERT_TRUE(host);
    // The preferences file turns into a folder: no change can be written.
    QFile::remove(settings.path());
    // A folder at this path cannot be opened as a file for writing, so each later save fails.
    ASSERT_TRUE(QDir().mkpath(settings.path()));
    // The values alternate, so that each call asks for a change, and each of the three has to end
    // in SettingsWriteError.
    for (bool on : {false, true, false})
        EXPECT_THROW(test::awaitTask(container->notifier(liveBackgroundProvider).selectLiveBackground(on)),
                     SettingsWriteError);
    ASSERT_TRUE(spinUntil([&] { return host->queue()->showing(); }));
    EXPECT_EQ(host->queue()->currentText(), uiText(settings_text::notSaved));
    // One notice is showing, so an empty queue behind it means that the other two failures added
    // nothing.
    EXPECT_EQ(host->queue()->pending(), 0) << "one notice, not one per change";
}

TEST_F(ShellQml, ASlowMouseDragOnTheNarrowLayoutSwitchesToTheNextTab) {
    ASSERT_TRUE(load("HomeScaffold"));
    resize(400, 700);
    window.show();
    QPoint at(300, 300);
    QTest::mousePress(&window, Qt::LeftButton, {}, at);
    // 20 steps of 6 px make 120 px, from x = 300 to 180. 6 px in 40 ms is 150 px/s, well below the
    // 650 px/s that counts as a fling, so distance has to decide.
    for (int i = 0; i < 20; ++i) {
        at.rx() -= 6;
        QTest::mouseMove(&window, at, 40);
    }
    QTest::mouseMove(&window, at, 300);  // held still: no fling
    QTest::mouseRelease(&window, Qt::LeftButton, {}, at, 20);
    EXPECT_EQ(shell->home()->currentIndex(), 1) << "120 px at half the finger is past 12 % of the width";
    // After the switch the new tab slides in, and the offset has to come to rest at zero.
    ASSERT_TRUE(spinUntil([&] { return find("swipePager")->property("offset").toDouble() == 0; }));
}

TEST_F(ShellQml, APageThatTheUserPopsPopsTheRouterToo) {
    ASSERT_TRUE(load("RouterView"));
    resize(1000);
    shell->router()->pushLocation(QStringLiteral("/settings"));
    ASSERT_TRUE(spinUntil([&] { return find("placeholder:SettingsScreen") != nullptr; }));
    // The push adds a page on top of the chats, hence two rows.
    EXPECT_EQ(shell->pageStack()->rowCount(), 2);
    ASSERT_TRUE(shell->pageStack()->maybePop());  // as a back link or a finished swipe back does
    EXPECT_EQ(shell->router()->currentLocation(), QStringLiteral("/chats"));
    // The location changes at once, but the row may stay until the page has finished leaving, so
    // the count is waited for.
    ASSERT_TRUE(spinUntil([&] { return shell->pageStack()->rowCount() == 1; }));
    shell->router()->go(QStringLiteral("/settings"));
    // go() replaces the stack where pushLocation() adds to it, and the count is checked without
    // waiting.
    EXPECT_EQ(shell->pageStack()->rowCount(), 1) << "a replaced stack shows its page at once";
}

TEST_F(ShellQml, AChosenLanguageRetranslatesTheVisibleTexts) {
    ASSERT_TRUE(load("HomeScaffold"));
    resize(600);
    window.show();
    QQuickItem* tab = findIn(find("bottomTabBar"), QStringLiteral("tab-chats"));
    ASSERT_TRUE(tab);
    // Returns the first non-empty text in tree order. `tab` is captured by reference, so the
    // lambda follows the item assigned after the language change.
    auto visibleLabel = [&]() {
        for (QQuickItem* item : allIn(tab))
            if (item->property("text").isValid() && !item->property("text").toString().isEmpty())
                return item->property("text").toString();
        return QString();
    };
    EXPECT_EQ(visibleLabel(), QStringLiteral("Чаты"));
    test::awaitTask(container->notifier(languageProvider).selectLanguage(AppLanguage::En));
    // Retranslation is put off to the event loop, so the old texts may still stand when the task
    // has finished.
    ASSERT_TRUE(spinUntil([&] { return !shell->retranslatePending(); }));
    // Looked up again, because retranslating may have replaced the item.
    tab = findIn(find("bottomTabBar"), QStringLiteral("tab-chats"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(visibleLabel(), QStringLiteral("Chats"));
    // The locale is shared by the whole process, so it is put back for the tests that follow.
    applyAppLocale(QStringLiteral("ru"));
}

// A tab whose screen is not built yet names itself in the user's language, never by its type.
TEST_F(ShellQml, AnUnbuiltTabShowsItsOwnTitleAndTheNotice) {
    ASSERT_TRUE(load("HomeScaffold"));
    resize(600);
    window.show();
    shell->home()->switchTab(1);
    ASSERT_TRUE(spinUntil([&] { return find("placeholder:FeedTab") != nullptr; }));
    auto textOf = [&](const char* name) {
        QQuickItem* item = findIn(find("placeholder:FeedTab"), QString::fromLatin1(name));
        if (!item) return QStringLiteral("<none>");
        return item->property("text").toString() + (item->isVisible() ? "" : "<hidden>");
    };
    EXPECT_TRUE(spinUntil([&] { return textOf("placeholderTitle") == QStringLiteral("Лента"); }))
        << textOf("placeholderTitle").toStdString();
    EXPECT_EQ(textOf("placeholderBody"), QStringLiteral("Этот раздел появится позже"));
    for (QQuickItem* item : allIn(find("placeholder:FeedTab")))
        EXPECT_NE(item->property("text").toString(), QStringLiteral("FeedTab"));

    test::awaitTask(container->notifier(languageProvider).selectLanguage(AppLanguage::En));
    ASSERT_TRUE(spinUntil([&] { return !shell->retranslatePending(); }));
    EXPECT_EQ(textOf("placeholderTitle"), QStringLiteral("Feed"));
    EXPECT_EQ(textOf("placeholderBody"), QStringLiteral("This section is coming later"));
    applyAppLocale(QStringLiteral("ru"));
}

TEST_F(ShellQml, TheDesktopSectionTogglesAutostartAndShowsTheShortcuts) {
    test::FakeHost desktop(messenger, "orvel/desktop");
    // Plays the part of the system's autostart entry: one handler reports it, the other changes
    // it.
    bool entry = true;
    desktop.on("autostart", [&](const engine::MethodCall&) { return test::FakeHost::Answer::of(entry); });
    desktop.on("setAutostart", [&](const engine::MethodCall& call) {
        // An argument that is not a bool counts as switched off.
        entry = call.arguments.find("enabled")->asBool().value_or(false);
        return test::FakeHost::Answer::of(true);
    });
    ASSERT_TRUE(load("RouterView"));
    resize(1000);
    window.show();
    QQmlComponent component(&engine);
    component.setData("import Orvel.Shell\nDesktopSettingsSection { width: 400 }\n",
                      QUrl(QStringLiteral("qrc:/section.qml")));
    std::unique_ptr<QQuickItem> section(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(section) << component.errorString().toStdString();
    // The section is built apart from the page, so it needs a visual parent in the window before
    // clicks can reach it.
    section->setParentItem(find("homeScaffold"));
    auto toggleLabel = [&]() {
        QQuickItem* toggle = findIn(section.get(), QStringLiteral("autostartToggle"));
        return toggle ? toggle->property("label").toString() : QString();
    };
    // The label names the action and not the state: with autostart on, it offers to switch it off.
    ASSERT_TRUE(spinUntil([&] { return toggleLabel() == QStringLiteral("Выключить"); }));
    QObject* model = section->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    // Called by name through the meta-object, since the test holds the model as a plain QObject.
    QMetaObject::invokeMethod(model, "toggleAutostart");
    ASSERT_TRUE(spinUntil([&] { return toggleLabel() == QStringLiteral("Включить"); }));
    EXPECT_FALSE(entry);

    // The shortcuts row opens the dialog; its one action closes it.
    auto clickOn = [&](QQuickItem* item) {
        ASSERT_TRUE(item);
        // Mouse events take window coordinates, so the centre is mapped to the scene. An item 400
        // by 48 at scene (0, 100) is clicked at (200, 124).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    };
    clickOn(findIn(section.get(), QStringLiteral("shortcutsRow")));
    ASSERT_TRUE(spinUntil([&] { return find("shortcutsDialog") != nullptr; }));
    QQuickItem* dialog = find("shortcutsDialog");
    // Counts the shortcut rows by the spaced dash in their text.
    int lines = 0;
    for (QQuickItem* item : allIn(dialog))
        if (item->property("text").toString().contains(QStringLiteral(" — "))) ++lines;
    EXPECT_EQ(lines, 5);
    // Waits until the dialog has fully opened; the button may still be moving before that, and the
    // click would miss it.
    ASSERT_TRUE(spinUntil(
        [&] { return shell->pageStack()->currentRoute() && shell->pageStack()->currentRoute()->progress() == 1.0; }));
    clickOn(findIn(dialog, QStringLiteral("gotIt")));
    ASSERT_TRUE(spinUntil([&] { return find("shortcutsDialog") == nullptr; }));
    EXPECT_EQ(shell->router()->currentLocation(), QStringLiteral("/chats")) << "the router's pages stay";
}

}  // namespace
}  // namespace orvel::shell
