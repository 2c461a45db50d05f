#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "shell/desktop/UnreadWatch.h"

namespace orvel {
class DesktopEventHub;
}

namespace orvel::shell {

// What the desktop shell does with drops, notifications and clicks, given the application's parts.
struct DesktopShellHooks {
    std::function<void(const QStringList&)> addPendingFiles;
    // Installs a dropped model file; empty while no on-device model runtime exists.
    std::function<void(const QString& path)> importModel;
    std::function<void(const QString& location)> go;
    std::function<void(const QString& location)> push;
    std::function<void(const std::optional<QString>& chatId)> setChatToOpen;
    std::function<bool()> isWideLayout;
};

// Turns dropped files into pending attachments or a model import, notifies about new unread
// messages while the window is not active, and opens the chat of a clicked notification.
class DesktopShell : public QObject {
    Q_OBJECT
public:
    DesktopShell(DesktopEventHub& hub, DesktopShellHooks hooks, QObject* parent = nullptr);

    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // The chat list (none while it loads); called at once with its current value and on every change.
    void chatListChanged(const std::optional<std::vector<ChatUnread>>& chats);
    void handleDrop(const QStringList& paths);
    void handleNotificationClick(const QString& tag);

    // The unread notification's texts in the current language.
    static QString notificationTitle();
    static QString notificationBody();

private:
    QPointer<DesktopEventHub> hub_;
    DesktopShellHooks hooks_;
    UnreadWatch unread_;
    bool active_ = true;
};

}  // namespace orvel::shell
