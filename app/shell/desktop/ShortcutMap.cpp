#include "shell/desktop/ShortcutMap.h"

namespace orvel::shell {

std::optional<ShortcutAction> shortcutFor(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    const Qt::KeyboardModifiers held = modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    std::optional<ShortcutAction> action;
    if (held == Qt::ControlModifier) {
        switch (key) {
            case Qt::Key_1:
                action = ShortcutAction::GoChats;
                break;
            case Qt::Key_2:
                action = ShortcutAction::GoFeed;
                break;
            case Qt::Key_3:
                action = ShortcutAction::GoAssistant;
                break;
            case Qt::Key_4:
                action = ShortcutAction::GoCalls;
                break;
            case Qt::Key_N:
                action = ShortcutAction::NewChat;
                break;
            case Qt::Key_J:
                action = ShortcutAction::ToggleSidePanel;
                break;
            case Qt::Key_Comma:
                action = ShortcutAction::OpenSettings;
                break;
            default:
                break;
        }
    } else if (held == Qt::NoModifier && key == Qt::Key_Escape) {
        action = ShortcutAction::CloseChat;
    } else if (held == Qt::AltModifier && key == Qt::Key_Left) {
        action = ShortcutAction::GoBack;
    } else if (held == Qt::NoModifier && key == Qt::Key_Back) {
        action = ShortcutAction::GoBack;
    }
    if (action && autoRepeat && (shortcutPushes(*action) || *action == ShortcutAction::ToggleSidePanel))
        return std::nullopt;
    return action;
}

const char* shortcutLocation(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::GoChats:
            return "/chats";
        case ShortcutAction::GoFeed:
            return "/feed";
        case ShortcutAction::GoAssistant:
            return "/orvel";
        case ShortcutAction::GoCalls:
            return "/calls";
        case ShortcutAction::NewChat:
            return "/contacts";
        case ShortcutAction::OpenSettings:
            return "/settings";
        case ShortcutAction::ToggleSidePanel:
        case ShortcutAction::CloseChat:
        case ShortcutAction::GoBack:
            return "";
    }
    return "";
}

bool shortcutPushes(ShortcutAction action) {
    return action == ShortcutAction::NewChat || action == ShortcutAction::OpenSettings;
}

}  // namespace orvel::shell
