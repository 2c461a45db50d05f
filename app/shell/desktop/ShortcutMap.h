#pragma once

#include <Qt>
#include <optional>

namespace orvel::shell {

enum class ShortcutAction {
    GoChats,
    GoFeed,
    GoAssistant,
    GoCalls,
    NewChat,
    ToggleSidePanel,
    OpenSettings,
    CloseChat,
    GoBack
};

// The in-window shortcut of a key press, or none. Ctrl is the primary modifier (Qt reports the
// Command key as Ctrl on macOS). A shortcut needs exactly its modifiers; keypad and group-switch
// flags are ignored. Shortcuts that open a page or flip the side panel do not repeat while held.
std::optional<ShortcutAction> shortcutFor(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

// The location a go shortcut leads to, or the page a push shortcut opens; empty for the others.
const char* shortcutLocation(ShortcutAction action);
bool shortcutPushes(ShortcutAction action);

}  // namespace orvel::shell
