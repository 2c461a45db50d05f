#include "shell/desktop/DesktopShell.h"

#include <QGuiApplication>

#include "core/async/Spawn.h"
#include "core/host/DesktopEventHub.h"
#include "core/host/DropRules.h"
#include "core/navigation/RouteArgs.h"
#include "core/text/AppStrings.h"
#include "shell/ShellLog.h"

namespace orvel::shell {

namespace {
constexpr TextPair kTitle{u"Откройте Orvel", u"Open Orvel"};
constexpr TextPair kBody{u"Новые сообщения ждут вас", u"New messages are waiting for you"};
}  // namespace

QString DesktopShell::notificationTitle() { return uiText(kTitle); }
QString DesktopShell::notificationBody() { return uiText(kBody); }

DesktopShell::DesktopShell(DesktopEventHub& hub, DesktopShellHooks hooks, QObject* parent)
    : QObject(parent), hub_(&hub), hooks_(std::move(hooks)) {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { active_ = state == Qt::ApplicationActive; });
    }
    connect(&hub, &DesktopEventHub::filesDropped, this, &DesktopShell::handleDrop);
    connect(&hub, &DesktopEventHub::notificationClicked, this, &DesktopShell::handleNotificationClick);
}

void DesktopShell::chatListChanged(const std::optional<std::vector<ChatUnread>>& chats) {
    if (!chats) return;
    const std::optional<QString> grown = unread_.update(*chats, active_);
    if (!grown || !hub_) return;
    spawn([](QPointer<DesktopEventHub> hub, QString title, QString body, QString tag) -> QCoro::Task<> {
        if (hub) co_await hub->notify(title, body, tag);
    }(hub_, notificationTitle(), notificationBody(), *grown));
}

void DesktopShell::handleDrop(const QStringList& paths) {
    const DropSplit split = splitDrop(paths);
    if (!split.others.isEmpty() && hooks_.addPendingFiles) hooks_.addPendingFiles(split.others);
    if (split.models.isEmpty()) return;
    if (hooks_.importModel)
        hooks_.importModel(split.models.first());
    else
        qCInfo(lcShell) << "a model file was dropped, but this build has no on-device model";
}

void DesktopShell::handleNotificationClick(const QString& tag) {
    if (tag.isEmpty()) return;
    if (hooks_.go) hooks_.go(QStringLiteral("/chats"));
    // On a narrow window there is no chat pane: the chat opens as a page.
    const bool wide = !hooks_.isWideLayout || hooks_.isWideLayout();
    if (wide) {
        if (hooks_.setChatToOpen) hooks_.setChatToOpen(tag);
    } else if (hooks_.push) {
        hooks_.push(chatRoutePath(tag));
    }
}

}  // namespace orvel::shell
