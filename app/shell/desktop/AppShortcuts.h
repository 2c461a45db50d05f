#pragma once

#include <QObject>
#include <functional>

#include "shell/desktop/ShortcutMap.h"

class QKeyEvent;

namespace orvel::shell {

struct ShortcutHooks {
    std::function<void(const QString& location)> go;
    std::function<void(const QString& location)> push;
    std::function<void()> toggleSidePanel;
    // Esc: closes what is on top (a sheet or dialog, a pushed page, the search, the open chat);
    // false when there was nothing to close.
    std::function<bool()> closeChat;
    // Alt+Left, the Back key and the mouse's back button: pops the top page; false when none.
    std::function<bool()> back;
};

// The in-window shortcuts. Installed as an event filter on the window, so they work wherever the
// keyboard focus is, without a click into the window first.
class AppShortcuts : public QObject {
    Q_OBJECT
public:
    explicit AppShortcuts(ShortcutHooks hooks, QObject* parent = nullptr);

    // Runs the shortcut of a key press; true when one ran.
    bool handle(const QKeyEvent& event);
    // Runs the mouse's back button; true when it went back.
    bool handleMouse(Qt::MouseButton button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShortcutHooks hooks_;
};

}  // namespace orvel::shell
