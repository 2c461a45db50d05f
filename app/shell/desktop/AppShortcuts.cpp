#include "shell/desktop/AppShortcuts.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace orvel::shell {

AppShortcuts::AppShortcuts(ShortcutHooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

bool AppShortcuts::handle(const QKeyEvent& event) {
    const std::optional<ShortcutAction> action = shortcutFor(event.key(), event.modifiers(), event.isAutoRepeat());
    if (!action) return false;
    const QString location = QString::fromLatin1(shortcutLocation(*action));
    switch (*action) {
        case ShortcutAction::GoChats:
        case ShortcutAction::GoFeed:
        case ShortcutAction::GoAssistant:
        case ShortcutAction::GoCalls:
            if (hooks_.go) hooks_.go(location);
            return true;
        case ShortcutAction::NewChat:
        case ShortcutAction::OpenSettings:
            if (hooks_.push) hooks_.push(location);
            return true;
        case ShortcutAction::ToggleSidePanel:
            if (hooks_.toggleSidePanel) hooks_.toggleSidePanel();
            return true;
        case ShortcutAction::CloseChat:
            return hooks_.closeChat && hooks_.closeChat();
        case ShortcutAction::GoBack:
            return hooks_.back && hooks_.back();
    }
    return false;
}

bool AppShortcuts::handleMouse(Qt::MouseButton button) {
    return button == Qt::BackButton && hooks_.back && hooks_.back();
}

bool AppShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handle(static_cast<const QKeyEvent&>(*event))) return true;
    if (event->type() == QEvent::MouseButtonPress && handleMouse(static_cast<const QMouseEvent*>(event)->button()))
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace orvel::shell
