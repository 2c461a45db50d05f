#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "platform/Tray.h"

namespace orvel::host {

// The tray icon through Qt: a StatusNotifierItem where the desktop runs a host for it, else the
// XEmbed tray of the X11 desktop. Shown from construction until destruction.
class QtTray : public QObject, public Tray {
public:
    explicit QtTray(const QIcon& icon, QObject* parent = nullptr);
    ~QtTray() override;

    bool isVisible() const override;

private:
    QMenu menu_;
    QSystemTrayIcon icon_;
};

}  // namespace orvel::host
