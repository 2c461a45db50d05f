/*
 * Assembles the Linux implementations of the desktop services in two steps. The first fills
 * everything the window needs and leaves the tray and hotkey pointers null, flagged as coming
 * later; the second makes those two, choosing by session type and X connection whether there is a
 * hotkey at all.
 */
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include "AppIcon.h"
#include "platform/DesktopPlatform.h"
#include "platform/linux/DBusNotifier.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/QtClipboardReader.h"
#include "platform/linux/QtFilePicker.h"
#include "platform/linux/QtTray.h"
#include "platform/linux/WindowDropTarget.h"
#include "platform/linux/XcbHotkey.h"
#include "platform/linux/XdgAutostart.h"

namespace orvel::host {

namespace {

// Both checks are needed: a program running through XWayland reports the platform "xcb" in a
// Wayland session, where an X key grab would miss keys typed into native Wayland windows.
bool isWaylandSession() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// Where the application writes the copies it hands to other programs.
QString shareFolder() {
    // A runtime folder of /run/user/1000 gives /run/user/1000/orvel_share; the cache folder is the
    // fallback, and with neither the result is empty.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("orvel_share"));
}

}  // namespace

DesktopPlatform systemDesktopPlatform(QWindow* window) {
    DesktopPlatform platform;
    platform.clipboard = std::make_unique<QtClipboardReader>();
    // The bus is passed as a function, so building the services does not itself connect to it.
    platform.shell = std::make_unique<LinuxShell>(
        window, [] { return QDBusConnection::sessionBus(); },
        [](const QUrl& url) { return QDesktopServices::openUrl(url); });
    platform.notifier = std::make_unique<DBusNotifier>([] { return QDBusConnection::sessionBus(); });
    platform.autostart =
        std::make_unique<XdgAutostart>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                       QCoreApplication::applicationFilePath());
    platform.picker = std::make_unique<QtFilePicker>(window);
    platform.drops = std::make_unique<WindowDropTarget>(window);
    platform.shareFolder = shareFolder();
    platform.trayAndHotkeyLater = true;
    return platform;
}

TrayAndHotkey systemTrayAndHotkey() {
    TrayAndHotkey made;
    // The program's window icon where one is set already (it is set once the first frame is drawn).
    const QIcon windowIcon = QGuiApplication::windowIcon();
    made.tray = std::make_unique<QtTray>(windowIcon.isNull() ? appIcon() : windowIcon);
    if (!isWaylandSession()) {
        auto hotkey = std::make_unique<XcbHotkey>(QByteArray());
        // Without a connection the object is dropped and hotkey stays null, which callers must
        // expect.
        if (hotkey->isConnected()) made.hotkey = std::move(hotkey);
    }
    return made;
}

}  // namespace orvel::host
