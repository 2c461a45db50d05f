#pragma once

#include <QObject>
#include <functional>

#include "shell/desktop/ShortcutMap.h"

class QKeyEvent;

namespace orvel {

struct ShortcutHooks {
    std::function<void(const QString& location)> go;
    std::function<void(const QString& location)> push;
    std::function<void()> toggleSidePanel;
    // Closes the chat open in the wide layout; false when none was open.
    std::function<bool()> closeChat;
};

// The in-window shortcuts. Installed as an event filter on the window, so they work wherever the
// keyboard focus is, without a click into the window first.
class AppShortcuts : public QObject {
    Q_OBJECT
public:
    explicit AppShortcuts(ShortcutHooks hooks, QObject* parent = nullptr);

    // Runs the shortcut of a key press; true when one ran.
    bool handle(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShortcutHooks hooks_;
};

}  // namespace orvel
