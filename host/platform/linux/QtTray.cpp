/*
 * Shows a tray icon whose menu and clicks run the onOpen and onQuit callbacks. These are looked up
 * when the user acts, not when the signals are connected, so they can be set after construction,
 * and an unset one is skipped.
 */
#include "platform/linux/QtTray.h"

#include "HostLog.h"

namespace orvel::host {

QtTray::QtTray(const QIcon& icon, QObject* parent) : QObject(parent), icon_(icon) {
    QObject::connect(menu_.addAction(QStringLiteral("Открыть Orvel")), &QAction::triggered, this, [this] {
        if (onOpen) onOpen();
    });
    menu_.addSeparator();
    QObject::connect(menu_.addAction(QStringLiteral("Выйти")), &QAction::triggered, this, [this] {
        if (onQuit) onQuit();
    });
    icon_.setToolTip(QStringLiteral("Orvel"));
    icon_.setContextMenu(&menu_);
    QObject::connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && onOpen) onOpen();
    });
    icon_.show();
    qCInfo(lcHost) << "tray icon" << (isVisible() ? "shown" : "unavailable");
}

QtTray::~QtTray() { icon_.hide(); }

// QSystemTrayIcon's own flag only says that the icon was asked to show, so the presence of a tray
// is checked too.
bool QtTray::isVisible() const { return icon_.isVisible() && QSystemTrayIcon::isSystemTrayAvailable(); }

}  // namespace orvel::host
