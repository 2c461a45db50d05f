/*
 * Builds the application's shell services over the provider container and keeps them in step with
 * it. The constructor reads the router, creates the models over it and runs the wire steps, which
 * subscribe to providers and pass each change on to the splash, notifications, desktop, voice or
 * home object. Their order matters: later steps and callbacks use router_, home_ and shortcuts_ as
 * plain pointers. The window comes afterwards through attachWindow and holdChainForFirstFrame, so
 * language changes made before that are applied from a timer instead of after a frame.
 */
#include "shell/shell/AppShell.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include "core/async/Clock.h"
#include "core/crash/CrashReporter.h"
#include "core/hooks/ShellHooks.h"
#include "core/hooks/ShellInputs.h"
#include "core/host/DesktopProviders.h"
#include "core/locale/AppLocale.h"
#include "core/locale/LanguageChanges.h"
#include "core/navigation/RouteArgs.h"
#include "core/providers/AppProviders.h"
#include "core/screens/ScreenFactory.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/SettingsTexts.h"
#include "core/text/AppStrings.h"
#include "design/motion/PageStack.h"
#include "shell/desktop/AppShortcuts.h"
#include "shell/desktop/DesktopShell.h"
#include "shell/desktop/VoiceEntryHost.h"
#include "shell/notifications/NotificationRouter.h"
#include "shell/routing/RouterPageModel.h"
#include "shell/routing/RouterProvider.h"
#include "shell/shell/CursorBlinkRest.h"
#include "shell/shell/HomeLayout.h"
#include "shell/shell/HomeScaffoldModel.h"
#include "shell/shell/PlaceholderTexts.h"
#include "shell/shell/RouterStackBridge.h"
#include "shell/shell/SplashGate.h"

namespace orvel::shell {

namespace {
// Finds the shell that belongs to a QML engine. The map owns nothing; a shell enters itself in its
// constructor and leaves in its destructor.
QHash<const QQmlEngine*, AppShell*>& shellsByEngine() {
    static QHash<const QQmlEngine*, AppShell*> shells;
    return shells;
}
}  // namespace

AppShell* AppShell::forEngine(const QQmlEngine* engine) { return shellsByEngine().value(engine); }

// Hands QML the shell that already exists instead of making one, or null when the engine has none.
// C++ ownership is set because the engine would otherwise take the singleton as its own and delete
// it.
AppShell* AppShell::create(QQmlEngine* engine, QJSEngine*) {
    AppShell* shell = forEngine(engine);
    if (shell) QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
    return shell;
}

AppShell::AppShell(ProviderContainer& container, QQmlEngine* engine, QObject* parent)
    : QObject(parent), container_(container), engine_(engine) {
    if (engine) shellsByEngine().insert(engine, this);
    // Runs while router_ and home_ are still null. A language change found here only schedules its
    // retranslation, which runs from the event loop after construction and can then use home_.
    wireAppearance();
    wireSettingsFailures();
    // Read before the models, the notification router and the desktop hooks, which are all built
    // over it or call it.
    router_ = container_.read(routerProvider);
    pages_ = new RouterPageModel(router_.get(), this);
    screens_ = ScreenFactory::forEngine(engine);
    if (engine) pageStack_ = new design::PageStack(this);
    home_ = new HomeScaffoldModel(router_.get(), this);
    wireSplash();
    wireNotifications();
    wireCrashUpload();
    wireDesktop();
    wireVoiceEntry();
    wireHome();
}

AppShell::~AppShell() {
    // Searches by value, not by engine: a second shell on the same engine replaces the entry, and
    // that entry must outlive the first shell.
    for (auto it = shellsByEngine().begin(); it != shellsByEngine().end();)
        it = it.value() == this ? shellsByEngine().erase(it) : std::next(it);
    // The listeners capture this and reach objects such as splash_ and home_, so they go before
    // those are destroyed.
    subscriptions_.clear();
    // The store is shared and may live longer than the shell, so it must not keep the shell's
    // listener.
    if (settingsStore_) settingsStore_->setWriteFailureListener(nullptr);
    if (window_ && shortcuts_) window_->removeEventFilter(shortcuts_);
}

design::PageStack* AppShell::pageStack() {
    // The bridge between router and page stack is made on the first call and reused afterwards.
    // Without an engine there is no page stack, so the result is null and screens_ is not touched.
    if (pageStack_ && !stackBridge_)
        stackBridge_ =
            new RouterStackBridge(router_.get(), pageStack_, screens_->component(QStringLiteral("ScreenPage")), this);
    return pageStack_;
}

void AppShell::setLiveBackground(bool live) {
    if (live == liveBackground_) return;
    liveBackground_ = live;
    emit liveBackgroundChanged();
}

QString AppShell::language() const { return AppStrings::current().localeName(); }

// The full qualification is needed here and in the placeholder methods below: inside the class the
// bare name finds the member itself, which would call itself without end.
int AppShell::swanHeaderSide(double screenHeight) const { return orvel::shell::swanHeaderSide(screenHeight); }
double AppShell::swanHeaderBreath(double seconds) const { return orvel::shell::swanHeaderBreath(seconds); }

QString AppShell::placeholderTitle(const QString& screen) const { return orvel::shell::placeholderTitle(screen); }
QString AppShell::placeholderBody() const { return orvel::shell::placeholderBody(); }
QString AppShell::placeholderBack() const { return orvel::shell::placeholderBack(); }

void AppShell::wireAppearance() {
    subscriptions_.push_back(container_.listen(
        languageProvider,
        [this](const std::optional<AppLanguage>&, const AppLanguage& choice) { applyLanguage(choice); }, true));
    subscriptions_.push_back(container_.listen(
        liveBackgroundProvider, [this](const std::optional<bool>&, const bool& on) { setLiveBackground(on); }, true));
    subscriptions_.push_back(container_.listen(
        themeModeProvider, [this](const std::optional<ThemeMode>&, const ThemeMode&) { updateThemeKind(); }));
    subscriptions_.push_back(
        container_.listen(lightPaletteProvider,
                          [this](const std::optional<OrvelThemeKind>&, const OrvelThemeKind&) { updateThemeKind(); }));
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
    // The theme listeners ignore the values they are given, since updateThemeKind reads both
    // providers afresh; this call sets the first kind.
    updateThemeKind();
}

void AppShell::wireSettingsFailures() {
    settingsStore_ = container_.read(settingsStoreProvider);
    if (!settingsStore_) return;
    // The text is looked up when a write fails, so the notice appears in the language of that
    // moment.
    settingsStore_->setWriteFailureListener([self = QPointer<AppShell>(this)] {
        if (self) emit self->notice(uiText(settings_text::notSaved));
    });
}

// A filter on the application object sees the events of other objects too, hence the check on
// watched. Nothing is consumed here.
bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    // The platform's light or dark look changed.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) updateThemeKind();
    return QObject::eventFilter(watched, event);
}

void AppShell::updateThemeKind() {
    // Lightness runs from 0 to 255, so the middle divides dark from light: a window colour of
    // #202020 has 32 and counts as dark, #f0f0f0 has 240 and counts as light.
    const bool platformDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    const OrvelThemeKind kind =
        shownThemeKind(container_.read(themeModeProvider), container_.read(lightPaletteProvider), platformDark);
    if (kind == themeKind_) return;
    themeKind_ = kind;
    emit themeKindChanged();
}

void AppShell::applyLanguage(AppLanguage choice) {
    const QString locale = resolveAppLocale(choice, platformPreferredLocales());
    // Retranslation is costly for the whole interface, so it is scheduled only when applyAppLocale
    // reports true.
    if (applyAppLocale(locale)) scheduleRetranslate();
}

void AppShell::scheduleRetranslate() {
    // Several language changes before the pass runs share one pass, which shows the latest of
    // them.
    if (retranslatePending_) return;
    retranslatePending_ = true;
    auto run = [this]() {
        // Checked again because frameSwapped may be delivered once more before the disconnect
        // takes effect.
        if (!retranslatePending_) return;
        // Cleared before the work, so a language change made by one of the listeners below can
        // schedule another pass.
        retranslatePending_ = false;
        if (engine_) engine_->retranslate();
        emit languageChanged();
        LanguageChanges::instance().announce();
        home_->textsChanged();
    };
    if (window_) {
        // After the frame in which the language changed, never during one.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(window_, &QQuickWindow::frameSwapped, this, [once, run]() {
            // The connection is held in a shared pointer because the lambda needs its own handle,
            // which exists only after connect returns.
            disconnect(*once);
            run();
        });
        // Asks for a frame; an idle window might otherwise swap none, and the new language would
        // stay unannounced.
        window_->update();
    } else {
        QTimer::singleShot(0, this, run);
    }
}

void AppShell::wireSplash() {
    splash_ = new SplashGate(systemTimers(), this);
    // Reads both states on each call, so a change in either one gives the gate a current pair.
    auto evaluate = [this]() {
        splash_->update(container_.read(sessionStateProvider), container_.read(localStoreStateProvider));
    };
    subscriptions_.push_back(container_.listen(
        sessionStateProvider, [evaluate](const std::optional<AuthState>&, const AuthState&) { evaluate(); }));
    subscriptions_.push_back(
        container_.listen(localStoreStateProvider,
                          [evaluate](const std::optional<LocalStoreState>&, const LocalStoreState&) { evaluate(); }));
    evaluate();
}

void AppShell::wireNotifications() {
    push_ = container_.read(pushServiceProvider);
    const auto hooks = container_.read(shellHooksProvider);
    notifications_ = new NotificationRouter(
        *push_, *router_,
        [hooks]() -> std::shared_ptr<PushTokenRegistrar> {
            return hooks->pushRegistrar ? hooks->pushRegistrar() : nullptr;
        },
        this);
    // Started before the session listener is added, so no session state reaches it unstarted.
    notifications_->start();
    subscriptions_.push_back(container_.listen(
        sessionStateProvider,
        [this](const std::optional<AuthState>&, const AuthState& state) { notifications_->sessionChanged(state); },
        true));
}

void AppShell::wireCrashUpload() {
    // Each time the user is signed in: the stored crash records go up, when consented to.
    const auto hooks = container_.read(shellHooksProvider);
    subscriptions_.push_back(container_.listen(
        sessionStateProvider,
        [this, hooks](const std::optional<AuthState>&, const AuthState& state) {
            if (!state.isSignedIn() || !hooks->crashApi) return;
            // Read at sign-in, not captured at construction; if either is missing, this sign-in
            // uploads nothing and the next one tries again.
            const std::shared_ptr<CrashReporter> reporter = container_.read(crashReporterProvider);
            const std::shared_ptr<SettingsStore> settings = container_.read(settingsStoreProvider);
            if (!reporter || !settings) return;
            startCrashUploadIfAllowed(reporter, *settings, true, hooks->crashApi());
        },
        true));
}

void AppShell::wireDesktop() {
    hub_ = container_.read(desktopEventHubProvider);
    const auto hooks = container_.read(shellHooksProvider);
    DesktopShellHooks shellHooks;
    // These callbacks run later and look up the container, router_ and home_ at that time, so the
    // shell must outlive desktopShell_, which it does as its parent.
    shellHooks.addPendingFiles = [this](const QStringList& paths) {
        container_.notifier(pendingFilesProvider).addPendingFiles(paths);
    };
    shellHooks.importModel = [hooks](const QString& path) {
        // Hooks are optional functions; calling an empty std::function would throw.
        if (hooks->importModel) hooks->importModel(path);
    };
    shellHooks.go = [this](const QString& location) { router_->go(location); };
    shellHooks.push = [this](const QString& location) { router_->pushLocation(location); };
    shellHooks.setChatToOpen = [this](const std::optional<QString>& id) {
        container_.notifier(chatToOpenProvider).set(id);
    };
    shellHooks.isWideLayout = [this]() { return home_->wide(); };
    desktopShell_ = new DesktopShell(*hub_, std::move(shellHooks), this);
    subscriptions_.push_back(container_.listen(
        chatUnreadProvider,
        [this](const std::optional<std::optional<std::vector<ChatUnread>>>&,
               const std::optional<std::vector<ChatUnread>>& chats) { desktopShell_->chatListChanged(chats); },
        true));

    ShortcutHooks keys;
    keys.go = [this](const QString& location) { router_->go(location); };
    keys.push = [this](const QString& location) { router_->pushLocation(location); };
    keys.toggleSidePanel = [this]() { container_.notifier(sidePanelProvider).toggleSidePanel(); };
    // Returns true when the key was used and false when it should go on to others. One press
    // undoes one step: with a pushed page over an open chat, the first press pops the page and the
    // next clears the chat.
    keys.closeChat = [this, hooks]() {
        // An open sheet or dialog takes Esc first, then a page pushed over the home, the search,
        // and last the open chat.
        if (design::PageStack::dismissTopModal()) return true;
        // A menu that holds the keys closes itself.
        if (window_ && window_->activeFocusItem() && window_->activeFocusItem()->property("takesEscape").toBool())
            return false;
        if (router_->depth() > 1) return router_->pop();
        if (hooks->clearSearch && hooks->clearSearch()) return true;
        if (!container_.read(chatToOpenProvider)) return false;
        container_.notifier(chatToOpenProvider).set(std::nullopt);
        return true;
    };
    // Takes the same first step as closeChat and then pops a page, but leaves the search and the
    // open chat alone.
    keys.back = [this]() {
        if (design::PageStack::dismissTopModal()) return true;
        return router_->depth() > 1 && router_->pop();
    };
    shortcuts_ = new AppShortcuts(std::move(keys), this);
}

void AppShell::wireVoiceEntry() {
    hotkeys_ = container_.read(globalHotkeyServiceProvider);
    const auto hooks = container_.read(shellHooksProvider);
    VoiceEntryHooks voice;
    voice.askAssistantFromHotkey = [this, hooks]() {
        // Without a hook the hotkey opens the assistant's chat as a pushed page.
        if (hooks->askAssistantFromHotkey)
            hooks->askAssistantFromHotkey();
        else
            router_->pushLocation(chatRoutePath(QString::fromLatin1(kAssistantChatId)));
    };
    voice.visibilityChanged = [hooks](AppVisibility visibility) {
        if (hooks->visibilityChanged) hooks->visibilityChanged(visibility);
    };
    voiceEntry_ = new VoiceEntryHost(hotkeys_.get(), std::move(voice), this);
}

// Moves an open chat between its two forms when the layout changes width: a pushed page when
// narrow, the chatToOpen value when wide. From a stack of home and chat "7", widening pops the
// page and sets chatToOpen to "7"; narrowing clears the value and pushes the chat again.
void AppShell::carryOpenChat() {
    // layoutChanged may come without a change of width, so wide_ remembers the last width handled.
    if (home_->wide() == wide_) return;
    wide_ = home_->wide();
    if (wide_) {
        // Only a chat directly above a single page is carried over; deeper stacks and other pages
        // stay as they are.
        if (router_->depth() != 2 || router_->top().name != QLatin1String("/chat/:id")) return;
        // Taken before the pop, after which top() is a different page.
        const QString id = router_->top().arguments.value(QStringLiteral("id")).toString();
        router_->pop();
        container_.notifier(chatToOpenProvider).set(id);
        return;
    }
    const std::optional<QString> id = container_.read(chatToOpenProvider);
    if (!id || router_->depth() != 1) return;
    // Cleared before the push, so the chat is not open in both forms at once.
    container_.notifier(chatToOpenProvider).set(std::nullopt);
    router_->pushLocation(chatRoutePath(*id));
}

void AppShell::wireHome() {
    connect(home_, &HomeScaffoldModel::layoutChanged, this, &AppShell::carryOpenChat);
    // The outer optional wraps the previous value; the inner one is the chat id, with none meaning
    // that no chat is open.
    subscriptions_.push_back(container_.listen(
        chatToOpenProvider,
        [this](const std::optional<std::optional<QString>>&, const std::optional<QString>& id) {
            home_->setOpenChat(id);
        },
        true));
    subscriptions_.push_back(container_.listen(
        sidePanelProvider, [this](const std::optional<bool>&, const bool& on) { home_->setSidePanelOn(on); }, true));
    subscriptions_.push_back(container_.listen(
        chatUnreadProvider,
        [this](const std::optional<std::optional<std::vector<ChatUnread>>>&,
               const std::optional<std::vector<ChatUnread>>& chats) { home_->setUnreadChats(unreadChatCount(chats)); },
        true));
    subscriptions_.push_back(container_.listen(
        profileNameProvider,
        [this](const std::optional<QString>&, const QString& name) { home_->setProfileName(name); }, true));
}

void AppShell::holdChainForFirstFrame(QQuickWindow* window) {
    if (!window || !chainReady_) return;
    // Set without a signal, so it has to happen before the root is created, as showAppRoot does;
    // bindings then read false from the start.
    chainReady_ = false;
    // After the frame has been handed to the window system, not inside its delivery.
    connect(
        window, &QQuickWindow::frameSwapped, this, [this]() { QTimer::singleShot(0, this, &AppShell::releaseChain); },
        Qt::SingleShotConnection);
    // Releases the chain even when no frame is ever swapped. Whichever comes first wins, and the
    // later call returns at once because chainReady_ is true.
    chainFallback_ = container_.read(timersProvider)->singleShot(kChainFallbackMs, [this]() { releaseChain(); });
}

void AppShell::releaseChain() {
    if (chainReady_) return;
    if (chainFallback_) chainFallback_->cancel();
    chainReady_ = true;
    emit chainReadyChanged();
}

// Moves the shortcut filter from the old window to the new one, so keys are handled in one window
// at a time. A null window only detaches the old one.
void AppShell::attachWindow(QQuickWindow* window) {
    if (window_ == window) return;
    if (window_) window_->removeEventFilter(shortcuts_);
    window_ = window;
    if (window_) window_->installEventFilter(shortcuts_);
    // Made once on the first attach, then pointed at each new window.
    if (!blinkRest_) blinkRest_ = new CursorBlinkRest(*container_.read(timersProvider), this);
    blinkRest_->watch(window_);
}

}  // namespace orvel::shell
