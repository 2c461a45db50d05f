#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

#include "core/providers/Providers.h"
#include "core/settings/SettingsTypes.h"

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace orvel {
class DesktopEventHub;
class TimerHandle;
class SettingsStore;
class GlobalHotkeyService;
class PushService;
class ScreenFactory;
}  // namespace orvel

namespace orvel::design {
class PageStack;
}

namespace orvel::shell {

class AppShortcuts;
class CursorBlinkRest;
class DesktopShell;
class HomeScaffoldModel;
class NotificationRouter;
class Router;
class RouterPageModel;
class RouterStackBridge;
class SplashGate;
class VoiceEntryHost;

// The root app's services for one provider container: the router and its pages, the home scaffold's
// model and the application-level hosts, outermost first: splash gate, notification routing,
// desktop shell with the shortcuts, voice entry. QML reaches it as the singleton `Shell`.
class AppShell : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
    Q_MOC_INCLUDE("shell/routing/Router.h")
    Q_MOC_INCLUDE("shell/routing/RouterPageModel.h")
    Q_MOC_INCLUDE("core/screens/ScreenFactory.h")
    Q_MOC_INCLUDE("shell/shell/HomeScaffoldModel.h")
    Q_MOC_INCLUDE("shell/shell/SplashGate.h")
    Q_MOC_INCLUDE("design/motion/PageStack.h")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(orvel::shell::Router* router READ router CONSTANT)
    Q_PROPERTY(orvel::shell::RouterPageModel* pages READ pages CONSTANT)
    // The kit's page stack that shows the router's pages (with a QML engine only).
    Q_PROPERTY(orvel::design::PageStack* pageStack READ pageStack CONSTANT)
    Q_PROPERTY(orvel::shell::HomeScaffoldModel* home READ home CONSTANT)
    Q_PROPERTY(orvel::ScreenFactory* screens READ screens CONSTANT)
    Q_PROPERTY(orvel::shell::SplashGate* splash READ splash CONSTANT)
    Q_PROPERTY(bool liveBackground READ liveBackground NOTIFY liveBackgroundChanged)
    // The theme kind to show, as the index of Theme.kind (dark 0, warm 1, day 2).
    Q_PROPERTY(int themeKind READ themeKind NOTIFY themeKindChanged)
    // The current text table's language ("ru" or "en"); bindings that read it are evaluated again
    // after a language change.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    // Whether the chain of hosts below the splash may be built: at once, or once the splash's first
    // frame is on screen when the shell holds it for that frame.
    Q_PROPERTY(bool chainReady READ chainReady NOTIFY chainReadyChanged)
public:
    AppShell(ProviderContainer& container, QQmlEngine* engine, QObject* parent = nullptr);
    ~AppShell() override;

    // The shell made for a QML engine (the singleton `Shell` of that engine), or null.
    static AppShell* forEngine(const QQmlEngine* engine);
    static AppShell* create(QQmlEngine* engine, QJSEngine*);

    QString title() const { return QStringLiteral("Orvel"); }
    Router* router() const { return router_.get(); }
    RouterPageModel* pages() const { return pages_; }
    // The router's pages reach the stack from its first reader on (the router view, built below the
    // splash after its first frame): the page component they are made with is compiled then, not
    // while the first frame waits.
    design::PageStack* pageStack();
    HomeScaffoldModel* home() const { return home_; }
    ScreenFactory* screens() const { return screens_; }
    SplashGate* splash() const { return splash_; }
    DesktopShell* desktopShell() const { return desktopShell_; }
    NotificationRouter* notificationRouter() const { return notifications_; }
    AppShortcuts* shortcuts() const { return shortcuts_; }
    bool liveBackground() const { return liveBackground_; }
    int themeKind() const { return int(themeKind_); }
    void setLiveBackground(bool live);

    QString language() const;
    Q_INVOKABLE int swanHeaderSide(double screenHeight) const;
    Q_INVOKABLE double swanHeaderBreath(double seconds) const;
    // What the page of a screen that is not built yet says: its own title and the notice.
    Q_INVOKABLE QString placeholderTitle(const QString& screen) const;
    Q_INVOKABLE QString placeholderBody() const;
    Q_INVOKABLE QString placeholderBack() const;

    // Installs the in-window shortcuts on the window that shows the root.
    void attachWindow(QQuickWindow* window);

    // Holds the chain below the splash until `window` has drawn its first frame, so that frame shows
    // the splash alone; a window that draws none (started hidden) gets the chain after
    // kChainFallbackMs. Only before the root is created.
    void holdChainForFirstFrame(QQuickWindow* window);
    bool chainReady() const { return chainReady_; }
    static constexpr int kChainFallbackMs = 1000;

    // Texts of the new language are shown from the end of the frame in which it was applied on.
    bool retranslatePending() const { return retranslatePending_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void liveBackgroundChanged();
    void themeKindChanged();
    // The current text table changed; every visible text has been taken again.
    void languageChanged();
    // A notice for the whole window (a settings change that could not be saved).
    void notice(const QString& text);
    void chainReadyChanged();

private:
    void releaseChain();
    void wireHome();
    void wireDesktop();
    void wireNotifications();
    void wireVoiceEntry();
    void wireSplash();
    void wireCrashUpload();
    void wireAppearance();
    void wireSettingsFailures();
    // Keeps the open chat across a switch of layout: the pane's chat becomes a pushed page in the
    // narrow layout, and a chat page pushed over the home goes back into the pane in the wide one.
    void carryOpenChat();
    void applyLanguage(AppLanguage choice);
    void updateThemeKind();
    void scheduleRetranslate();

    ProviderContainer& container_;
    std::shared_ptr<Router> router_;
    std::shared_ptr<SettingsStore> settingsStore_;
    std::shared_ptr<DesktopEventHub> hub_;
    std::shared_ptr<GlobalHotkeyService> hotkeys_;
    std::shared_ptr<PushService> push_;
    RouterPageModel* pages_ = nullptr;
    design::PageStack* pageStack_ = nullptr;
    RouterStackBridge* stackBridge_ = nullptr;
    HomeScaffoldModel* home_ = nullptr;
    bool wide_ = false;
    ScreenFactory* screens_ = nullptr;
    SplashGate* splash_ = nullptr;
    DesktopShell* desktopShell_ = nullptr;
    NotificationRouter* notifications_ = nullptr;
    VoiceEntryHost* voiceEntry_ = nullptr;
    AppShortcuts* shortcuts_ = nullptr;
    CursorBlinkRest* blinkRest_ = nullptr;
    QPointer<QQuickWindow> window_;
    QPointer<QQmlEngine> engine_;
    bool retranslatePending_ = false;
    bool chainReady_ = true;
    std::unique_ptr<TimerHandle> chainFallback_;
    std::vector<ProviderSubscription> subscriptions_;
    bool liveBackground_ = true;
    OrvelThemeKind themeKind_ = OrvelThemeKind::Day;
};

}  // namespace orvel::shell
