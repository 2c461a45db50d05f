/*
 * Checks that changes to the session, settings, chats, keys and host messages reach the router,
 * tabs, splash and providers of an AppShell. The fixture tests set a value through a container
 * notifier or send a call from a fake host, then read the result from the shell or the container.
 * Work that finishes on the event loop is waited for with spinUntil or drainEvents, while timeouts
 * are driven by a FakeTime that moves when a test advances it. The app messenger and the installed
 * shell inputs outlive a single test body, so whoever sets them clears them again at the end.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QSignalSpy>

#include "core/async/Spawn.h"
#include "core/crash/CrashLogStore.h"
#include "core/crash/CrashReporter.h"
#include "core/crash/CrashUpload.h"
#include "core/hooks/ShellHooks.h"
#include "core/host/AppMessenger.h"
#include "core/host/DesktopProviders.h"
#include "core/locale/AppLocale.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "core/text/AppStrings.h"
#include "design/motion/PageStack.h"
#include "shell/desktop/AppShortcuts.h"
#include "shell/desktop/DesktopShell.h"
#include "shell/routing/RouterProvider.h"
#include "shell/shell/AppShell.h"
#include "shell/shell/HomeScaffoldModel.h"
#include "shell/shell/SplashGate.h"
#include "support/AwaitTask.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"
#include "support/SettingsKit.h"
#include "support/ShellInputsKit.h"

namespace orvel::shell {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using test::FakeHost;
using test::spinUntil;
using Answer = FakeHost::Answer;

// The shell over a real container and a messenger whose host side is scripted.
struct ShellWiring : ::testing::Test {
    engine::EngineMessenger messenger;
    FakeHost desktop{messenger, "orvel/desktop"};
    FakeHost hotkey{messenger, "orvel/hotkey"};
    // The stored onboarded flag is what sends a signed-out session to /login in the first test
    // below.
    test::SettingsKit settingsKit{QJsonObject{{"onboarded", true}, {"language", "ru"}}};
    test::ShellTestInputs inputs;
    std::shared_ptr<SettingsStore> settings;
    std::unique_ptr<ProviderContainer> container;
    // Built on *container, so it is declared after it and has to be destroyed before it.
    std::unique_ptr<AppShell> shell;

    // The messenger is installed and the host answers are scripted before the shell is built,
    // because the shell registers its hotkey at start and that call needs a reply.
    void SetUp() override {
        setAppMessenger(messenger.appSide());
        desktop.on("notify", Answer::of(true));
        hotkey.on("register", Answer::of(true));
        settings = settingsKit.store;
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settingsStoreProvider.overrideWithValue(settings));
        inputs.addTo(overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        shell = std::make_unique<AppShell>(*container, nullptr);
    }
    // Tears down in reverse order of building: the shell refers to the container, and the
    // messenger is cleared last because its app side belongs to this fixture and would otherwise
    // be left dangling for the next test.
    void TearDown() override {
        shell.reset();
        container.reset();
        setAppMessenger(nullptr);
    }

    Router& router() { return *shell->router(); }
    // Changes the session input rather than the shell, so the router and splash have to follow
    // through the providers. The tests read the new location straight after this call, without
    // spinning the event loop.
    void signIn() { container->notifier(inputs.session).set(AuthState::signedIn()); }
    // Hands the press directly to the shortcut handler, so no window or focus is needed. The
    // result tells whether the shell took the key; false means it passes on to others.
    bool key(int k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        return shell->shortcuts()->handle(press);
    }
};

TEST_F(ShellWiring, TheSessionDrivesTheRouterAndTheSplash) {
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/"));
    EXPECT_FALSE(shell->splash()->ready());
    signIn();
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/chats"));
    // Leaving the signed-in state replaces /chats with /login, and the splash opens because a
    // signed-out user has no local store to wait for.
    container->notifier(inputs.session).set(AuthState::phoneStep());
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/login")) << "onboarded in the settings";
    EXPECT_TRUE(shell->splash()->ready());
    EXPECT_EQ(container->read(routerProvider).get(), &router()) << "one router per container";
}

// Records every crash upload it is handed.
class RecordingCrashApi final : public CrashApiClient {
public:
    // Answers true, the success on which the consented round below expects the stored records to
    // be cleared.
    QCoro::Task<bool> postJson(QString path, nlohmann::ordered_json body) override {
        posts.push_back({path, body});
        co_return true;
    }
    std::vector<std::pair<QString, nlohmann::ordered_json>> posts;
};

// Runs the same crash through both consent settings, so the two rounds differ in the stored choice
// alone: 0 posts without consent, 1 post with it.
TEST_F(ShellWiring, SigningInUploadsTheStoredCrashRecordsWhenConsented) {
    for (const bool consent : {false, true}) {
        SCOPED_TRACE(consent ? "consented" : "not consented");
        // The shell and container from SetUp, or from the previous round, go first, so the new
        // shell starts with the consent already stored.
        shell.reset();
        container.reset();
        test::awaitTask(settings->setCrashReports(consent));
        // Each round has its own file, so a record left over from the round without consent cannot
        // turn up in the consented one.
        auto preferences =
            std::make_shared<PreferencesStore>(settingsKit.dir.filePath(consent ? "crash-yes.json" : "crash-no.json"));
        auto reporter = std::make_shared<CrashReporter>(
            std::make_shared<CrashLogStore>(std::make_shared<AsyncPreferences>(preferences)),
            [] { return QDateTime::currentDateTime(); });
        // Recorded before the new shell exists, so the crash is already in the store when the user
        // signs in.
        test::waitFor(reporter->record(CrashError{QStringLiteral("StateError"), QStringLiteral("boom")}, std::nullopt,
                                       QStringLiteral("zone"), false));
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settingsStoreProvider.overrideWithValue(settings));
        overrides.push_back(crashReporterProvider.overrideWithValue(reporter));
        inputs.addTo(overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        auto api = std::make_shared<RecordingCrashApi>();
        // The hook is replaced before the shell is built and before sign-in, so the upload finds
        // the recording client.
        container->read(shellHooksProvider)->crashApi = [api] { return api; };
        shell = std::make_unique<AppShell>(*container, nullptr);
        EXPECT_TRUE(api->posts.empty()) << "nothing before sign-in";

        signIn();
        if (consent) {
            // The result is not checked here: if the wait runs out, the size assertion below fails
            // with the count.
            spinUntil([&] { return !api->posts.empty(); });
        } else {
            // There is no event to wait for when nothing should happen, so the queue is drained to
            // give an unwanted upload the chance to show up.
            test::drainEvents();
        }
        ASSERT_EQ(api->posts.size(), consent ? 1u : 0u);
        if (consent) {
            EXPECT_EQ(api->posts[0].first, QStringLiteral("/diag/v1/crashes"));
            EXPECT_EQ(api->posts[0].second["reports"][0]["message"], "boom");
            // The log is emptied after the post has been answered, so an upload seen in posts does
            // not yet mean an empty log.
            ASSERT_TRUE(spinUntil([&] { return reporter->log().readNow().isEmpty(); }));
        }
    }
}

TEST_F(ShellWiring, ShortcutsSwitchTabsOpenPagesAndCloseTheChat) {
    signIn();
    // The digit keys count from 1 and the tab index from 0, so Ctrl+3 selects index 2.
    EXPECT_TRUE(key(Qt::Key_3));
    EXPECT_EQ(shell->home()->currentIndex(), 2);
    EXPECT_TRUE(key(Qt::Key_N));
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/contacts"));
    // A tab key pressed on a pushed page also leaves that page: /contacts is gone and the depth is
    // back to 1, instead of /chats being stacked on top of it.
    EXPECT_TRUE(key(Qt::Key_1));
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/chats"));
    EXPECT_EQ(router().depth(), 1);

    EXPECT_TRUE(key(Qt::Key_J));
    EXPECT_FALSE(container->read(sidePanelProvider));
    EXPECT_FALSE(key(Qt::Key_Escape, Qt::NoModifier)) << "no chat open: Esc passes on";
    container->notifier(chatToOpenProvider).set(QStringLiteral("c1"));
    EXPECT_EQ(shell->home()->openChatId(), QStringLiteral("c1"));
    EXPECT_TRUE(key(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(container->read(chatToOpenProvider).has_value());
    // The modifiers must match exactly: Ctrl+1 is a shortcut, Ctrl+Shift+1 is not.
    EXPECT_FALSE(key(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier));
}

// Esc closes the sheet or dialog shown last, on whichever stack, before it closes the chat.
TEST_F(ShellWiring, EscClosesAnOpenSheetOrDialogBeforeTheChat) {
    signIn();
    container->notifier(chatToOpenProvider).set(QStringLiteral("c1"));
    // Neither stack is handed to the shell, yet Esc must find the routes on both.
    design::PageStack root;
    design::PageStack pane;
    const auto push = [](design::PageStack& stack, design::PageRoute::Kind kind) {
        design::PageRoute::Options o;
        o.kind = kind;
        return stack.push(std::move(o));
    };
    // A plain page lies at the bottom of each stack, so there is a route left once the sheet or
    // dialog closes. The sheet and the dialog go to different stacks, which makes the order of
    // showing decide, not the stack.
    push(root, design::PageRoute::Kind::Page);
    push(pane, design::PageRoute::Kind::Page);
    design::PageRoute* sheet = push(pane, design::PageRoute::Kind::Sheet);
    design::PageRoute* dialog = push(root, design::PageRoute::Kind::Dialog);

    EXPECT_TRUE(key(Qt::Key_Escape, Qt::NoModifier));
    // The pointer is compared and not dereferenced, since the closed route may no longer exist.
    EXPECT_NE(root.currentRoute(), dialog) << "the dialog came last";
    EXPECT_EQ(pane.currentRoute(), sheet);
    EXPECT_TRUE(key(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_NE(pane.currentRoute(), sheet);
    EXPECT_EQ(container->read(chatToOpenProvider), QStringLiteral("c1")) << "the chat stays while a sheet closes";
    EXPECT_TRUE(key(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(container->read(chatToOpenProvider).has_value());
}

TEST_F(ShellWiring, DropsClicksAndUnreadNotificationsReachTheirProviders) {
    signIn();
    shell->home()->setWidth(1000);
    // Of the two dropped paths just the PDF becomes a pending file; the model file is kept out
    // although its extension is in capitals.
    desktop.callApp("onDrop", EncodableMap{{"paths", EncodableList{"/d/a.pdf", "/d/M.GGUF"}}});
    EXPECT_EQ(container->read(pendingFilesProvider), QStringList{"/d/a.pdf"});

    // The notification's tag is used unchanged as the id of the chat to open.
    desktop.callApp("onNotificationClick", EncodableMap{{"tag", "dm:a:b"}});
    EXPECT_EQ(container->read(chatToOpenProvider), QStringLiteral("dm:a:b"));
    EXPECT_EQ(shell->home()->chatPane(), QStringLiteral("chat"));

    auto& unread = container->notifier(inputs.chats);
    // The badge counts chats with unread messages, not the messages: {a: 0, b: 3} gives 1, and {a:
    // 1, b: 3} below gives 2, not 4.
    unread.set(std::vector<ChatUnread>{{"a", 0}, {"b", 3}});
    EXPECT_EQ(shell->home()->tabs()[0].toMap().value("badge").toInt(), 1);
    // The window is made inactive before the count of chat "a" rises from 0 to 1, the change that
    // should produce a notification.
    shell->desktopShell()->setActive(false);
    unread.set(std::vector<ChatUnread>{{"a", 1}, {"b", 3}});
    ASSERT_TRUE(spinUntil([&] { return desktop.methods().contains("notify"); }));
    EXPECT_EQ(shell->home()->tabs()[0].toMap().value("badgeText").toString(), QStringLiteral("2"));
}

TEST_F(ShellWiring, TheHotkeyIsRegisteredAtStartAndAPressOpensTheAssistantChat) {
    signIn();
    // Registration reaches the host through the event loop, so it is awaited before the host
    // reports a press.
    ASSERT_TRUE(spinUntil([&] { return hotkey.methods().contains("register"); }));
    hotkey.callApp("pressed");
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/chat/orvel"));
    EXPECT_EQ(router().top().screen, QStringLiteral("AssistantChatScreen"));

    // Once this hook is set, a press goes to it; the count starts at 0 here, so the earlier press
    // that opened the chat page is not included.
    int asked = 0;
    container->read(shellHooksProvider)->askAssistantFromHotkey = [&] { ++asked; };
    hotkey.callApp("pressed");
    EXPECT_EQ(asked, 1);
}

// Being signed in is not enough to open the splash: it stays while the store is loading, and a
// failed store ends the wait just as a ready one does.
TEST_F(ShellWiring, TheSplashWaitsForTheStoreOfASignedInUser) {
    signIn();
    EXPECT_FALSE(shell->splash()->ready());
    container->notifier(inputs.store).set(LocalStoreState::Failed);
    EXPECT_TRUE(shell->splash()->ready()) << "a store that fails does not hold the splash";
}

// The first frame shows the splash alone: a held chain waits for the window's first frame, or for the
// fallback when the window draws none (started hidden), and is released once.
TEST(ShellChain, AHeldChainWaitsForTheFirstFrameOrTheFallback) {
    engine::EngineMessenger messenger;
    setAppMessenger(messenger.appSide());
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "a window that draws" : "a window started hidden");
        // Declared before the container and shell that use it, so it outlives them. It stands
        // still unless advanced, so in the round with a drawn window the release can come from the
        // frame alone, not from the fallback.
        test::FakeTime time;
        test::SettingsKit kit(QJsonObject{{"language", "ru"}});
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settingsStoreProvider.overrideWithValue(kit.store));
        overrides.push_back(timersProvider.overrideWithValue(&time));
        ProviderContainer container(std::move(overrides));
        AppShell shell(container, nullptr);
        EXPECT_TRUE(shell.chainReady()) << "nothing holds the chain by itself";
        QQuickWindow window;
        window.resize(160, 120);
        // Spying starts before the hold, and one signal is expected in total, so the signal stands
        // for the release and not for the hold.
        QSignalSpy released(&shell, &AppShell::chainReadyChanged);
        shell.holdChainForFirstFrame(&window);
        EXPECT_FALSE(shell.chainReady());
        if (shown) {
            window.show();
            EXPECT_TRUE(spinUntil([&] { return shell.chainReady(); }));
        } else {
            // Checks the edge of the fallback: one millisecond short of it the chain is still
            // held, and the next millisecond releases it.
            time.advance(AppShell::kChainFallbackMs - 1);
            test::drainEvents();
            EXPECT_FALSE(shell.chainReady());
            time.advance(1);
            EXPECT_TRUE(shell.chainReady());
            // A first frame that arrives after the fallback must not release the chain a second
            // time.
            window.show();
            spinUntil([&] { return window.isExposed(); });
            test::drainEvents();
        }
        // For the window that drew, this passes the fallback time after the release, which must
        // not signal again.
        time.advance(AppShell::kChainFallbackMs);
        EXPECT_EQ(released.count(), 1);
    }
    setAppMessenger(nullptr);
}

TEST(ShellLanguage, AChangedLanguageRetranslatesOnceAfterTheFrameAndTheSameOneDoesNothing) {
    engine::EngineMessenger messenger;
    setAppMessenger(messenger.appSide());
    for (const char* stored : {"ru", "en"}) {
        SCOPED_TRACE(stored);
        // The applied locale is shared by the process, so each round starts from Russian; the
        // stored "en" is then a change and the stored "ru" is not.
        applyAppLocale("ru");
        test::SettingsKit kit(QJsonObject{{"language", stored}});
        auto settings = kit.store;
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settingsStoreProvider.overrideWithValue(settings));
        ProviderContainer container(std::move(overrides));
        AppShell shell(container, nullptr);
        QSignalSpy retranslated(&shell, &AppShell::languageChanged);
        const bool english = QString::fromLatin1(stored) == "en";
        EXPECT_EQ(shell.retranslatePending(), english);
        // The strings and labels are already in the new language when the constructor returns;
        // what waits for the event loop is the languageChanged signal, counted after the drain.
        EXPECT_EQ(AppStrings::current().language(), english ? TextLanguage::En : TextLanguage::Ru);
        EXPECT_EQ(shell.home()->settingsLabel(), english ? QStringLiteral("Settings") : QStringLiteral("Настройки"));
        test::drainEvents();
        EXPECT_EQ(retranslated.count(), english ? 1 : 0);

        // Choosing the language already shown changes nothing.
        test::awaitTask(
            container.notifier(languageProvider).selectLanguage(english ? AppLanguage::En : AppLanguage::Ru));
        EXPECT_FALSE(shell.retranslatePending());
    }
    applyAppLocale("ru");
    setAppMessenger(nullptr);
}

TEST(ShellInputsBodies, InstalledBodiesFeedTheShellAndNoneReadAsNothingYet) {
    {
        ProviderContainer container;
        EXPECT_EQ(container.read(sessionStateProvider), AuthState::starting());
        EXPECT_FALSE(container.read(chatUnreadProvider).has_value());
        EXPECT_EQ(container.read(localStoreStateProvider), LocalStoreState::Loading);
        EXPECT_TRUE(container.read(profileNameProvider).isEmpty());
    }
    // A provider the test can set, standing in for the source of the session.
    auto session = test::testValue("session", AuthState::phoneStep());
    ShellInputs inputs;
    // Uses watch, so setting the session later recomputes sessionStateProvider, as the change from
    // phoneStep to signedIn(true) below shows.
    inputs.session = [session](Ref& ref) { return ref.watch(session); };
    inputs.profileName = [](Ref&) { return QStringLiteral("Анна"); };
    inputs.chatList = [](Ref&) { return std::optional(std::vector<ChatUnread>{{"a", 2}, {"b", 0}}); };
    installShellInputs(inputs);
    {
        ProviderContainer container;
        EXPECT_EQ(container.read(sessionStateProvider), AuthState::phoneStep());
        container.notifier(session).set(AuthState::signedIn(true));
        EXPECT_EQ(container.read(sessionStateProvider), AuthState::signedIn(true));
        EXPECT_EQ(container.read(profileNameProvider), QStringLiteral("Анна"));
        EXPECT_EQ(unreadChatCount(container.read(chatUnreadProvider)), 1);
        EXPECT_EQ(unreadChatCount(std::nullopt), 0);
    }
    // Installed bodies apply to containers created later, so they are taken out again before other
    // tests run.
    installShellInputs({});
}

TEST(SplashGateRules, ReadinessByStateAndTheSixSecondCap) {
    struct Case {
        AuthState session;
        LocalStoreState store;
        bool ready;
    };
    // The session is judged first: a starting one holds the splash even with a ready store, and a
    // signed-out one opens it even while the store loads. The store matters once the user is
    // signed in.
    for (const Case& c : {Case{AuthState::starting(), LocalStoreState::Ready, false},
                          Case{AuthState::phoneStep(), LocalStoreState::Loading, true},
                          Case{AuthState::signedIn(), LocalStoreState::Ready, true},
                          Case{AuthState::signedIn(true), LocalStoreState::Failed, true},
                          Case{AuthState::signedIn(), LocalStoreState::Loading, false}}) {
        test::FakeTime time;
        SplashGate gate(time);
        gate.update(c.session, c.store);
        EXPECT_EQ(gate.ready(), c.ready);
        // The cap runs in one combination, signed in with a loading store, which is the last row.
        EXPECT_EQ(gate.timerRunning(), c.session.isSignedIn() && c.store == LocalStoreState::Loading);
    }

    test::FakeTime time;
    SplashGate gate(time);
    gate.update(AuthState::starting(), LocalStoreState::Loading);
    EXPECT_FALSE(gate.timerRunning()) << "no timer while restoring";
    gate.update(AuthState::signedIn(), LocalStoreState::Loading);
    time.advance(5999);
    // Repeating the same state at 5999 ms must not restart the countdown; if it did, the one
    // millisecond that follows would not open the gate.
    gate.update(AuthState::signedIn(), LocalStoreState::Loading);
    EXPECT_FALSE(gate.ready());
    time.advance(1);
    EXPECT_TRUE(gate.ready()) << "6 s after the first signed-in evaluation";
    gate.update(AuthState::starting(), LocalStoreState::Loading);
    EXPECT_TRUE(gate.ready()) << "never reset";

    // Starts its own countdown on a clock already at 6000 ms. After cancelTimer even 10 more
    // seconds leave the gate closed, so the cap no longer acts.
    SplashGate cancelled(time);
    cancelled.update(AuthState::signedIn(), LocalStoreState::Loading);
    cancelled.cancelTimer();
    time.advance(10000);
    EXPECT_FALSE(cancelled.ready());
}

}  // namespace
}  // namespace orvel::shell
