#pragma once

#include <functional>

namespace orvel::host {

// The program's icon in the system tray, with its menu.
class Tray {
public:
    virtual ~Tray() = default;
    // Whether the icon is on screen, so a hidden window can be brought back through it.
    virtual bool isVisible() const = 0;

    // A click on the icon or its "open" item; its "quit" item.
    std::function<void()> onOpen;
    std::function<void()> onQuit;
};

}  // namespace orvel::host
