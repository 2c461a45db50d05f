#include "HostWindow.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

#include "CommandLine.h"
#include "DesktopIntegration.h"
#include "HostLog.h"
#include "VoicePlayer.h"
#include "orvel/engine/Engine.h"
#include "orvel/engine/ModuleFile.h"
#include "orvel/engine/Plugin.h"
#include "orvel/engine/ViewController.h"
#include "orvel_screen_guard_plugin/ScreenGuardPluginCApi.h"

namespace orvel::host {

HostWindow::HostWindow(QStringList entryArguments, QObject* parent)
    : QObject(parent), arguments_(std::move(entryArguments)) {}

HostWindow::~HostWindow() {
    // The voice and desktop channels go first; the view goes before the engine that owns the QML engine it
    // was built with.
    voice_.reset();
    desktop_.reset();
    view_.reset();
    engine_.reset();
    preload_.reset();
}

void HostWindow::RegisterPlugins() {
    // The other plug-ins of the platform edition are served in-process here.
    OrvelScreenGuardPluginCApiRegisterWithRegistrar(
        engine_->registrarForPlugin(QStringLiteral("OrvelScreenGuardPluginCApi"))->handle());
}

bool HostWindow::CreateMainWindow(const QString& title, QPoint origin, QSize size) {
    // The application module loads while the engine and the window are made. The session bus starts
    // its thread first: the tray and the accessibility bridge need it, and a thread started while
    // the module loads would wait for the loader.
    preload_ = std::make_unique<engine::ModulePreload>(QCoreApplication::applicationDirPath(),
                                                       engine::Engine::applicationLibraryName(),
                                                       [] { QDBusConnection::sessionBus(); });
    engine_ = std::make_unique<engine::Engine>(arguments_);
    view_ = std::make_unique<engine::ViewController>(engine_.get(), size);
    QQuickWindow* window = view_->window();
    window->setTitle(title);
    window->setPosition(origin);
    window->setColor(QColor(0x10, 0x14, 0x18));
    RegisterPlugins();
    desktop_ = std::make_unique<DesktopIntegration>(window, engine_->messenger()->hostSide(),
                                                    systemDesktopPlatform(window), [this] {
                                                        Close();
                                                        QCoreApplication::quit();
                                                    });

    voice_ = std::make_unique<VoicePlayer>(engine_->messenger()->hostSide(), QCoreApplication::applicationDirPath());

    // The window's side on the display and the accessibility bridge (which the first item asks
    // for) are made while the module still loads.
    window->create();
    QAccessible::isActive();
    preload_->wait();
    QString error;
    if (!engine_->runApplication(QCoreApplication::applicationDirPath(), &error)) {
        qCWarning(lcHost).noquote() << "cannot start:" << error;
        return false;
    }
    view_->onNextFrame([this]() {
        qCInfo(lcHost) << "first frame drawn";
        announceStarted();
    });
    // The tray and the hotkey follow the first frame (after the window's icon, which the tray shows).
    QObject::connect(this, &HostWindow::started, this, &HostWindow::addTrayAndHotkey, Qt::SingleShotConnection);
    // A window that draws nothing (hidden, or by a window manager that never exposes it) is started too.
    QTimer::singleShot(kStartedFallbackMs, this, &HostWindow::announceStarted);
    // For measuring idle cost: every frame the window draws, counted in the output with one plain
    // write, so the count costs the frame next to nothing.
    if (qEnvironmentVariableIsSet("ORVEL_COUNT_FRAMES")) {
        QObject::connect(window, &QQuickWindow::frameSwapped, this, [this]() {
            std::fprintf(stderr, "frames drawn: %lld\n", static_cast<long long>(++framesDrawn_));
        });
    }
    if (view_->rootItem()) {
        showAccordingToArguments();
        return true;
    }
    // The application sets its content once its settings are loaded.
    QObject::connect(view_.get(), &engine::ViewController::rootChanged, this, &HostWindow::showAccordingToArguments,
                     Qt::SingleShotConnection);
    QTimer::singleShot(kContentTimeoutMs, this, [this]() {
        if (view_->rootItem()) return;
        qCWarning(lcHost) << "the application set no content";
        QCoreApplication::exit(1);
    });
    return true;
}

void HostWindow::showAccordingToArguments() {
    QQuickWindow* window = view_->window();

    // Started minimized stays hidden only while the tray icon is there to bring the window back.
    const bool minimized = startsMinimized(arguments_);
    if (minimized) addTrayAndHotkey();
    if (minimized && desktop_->trayVisible()) {
        qCInfo(lcHost) << "started minimized";
        announceStarted();
    } else if (minimized) {
        window->showMinimized();
        announceStarted();
    } else {
        ShowMainWindow();
    }
}

void HostWindow::announceStarted() {
    if (started_) return;
    started_ = true;
    emit started();
}

void HostWindow::addTrayAndHotkey() {
    if (trayAndHotkeyAdded_ || !desktop_) return;
    trayAndHotkeyAdded_ = true;
    TrayAndHotkey made = systemTrayAndHotkey();
    desktop_->addTrayAndHotkey(std::move(made.tray), std::move(made.hotkey));
}

void HostWindow::ShowMainWindow() {
    if (!view_) return;
    view_->window()->showNormal();
    view_->window()->raise();
    view_->window()->requestActivate();
    qCInfo(lcHost) << "main window shown";
}

void HostWindow::handOver(const QStringList& arguments) {
    if (startsMinimized(arguments) || !desktop_) return;
    desktop_->ShowAndFocusWindow();
}

void HostWindow::Close() {
    if (view_) view_->window()->close();
}

}  // namespace orvel::host
