#pragma once

#include <functional>

namespace orvel::host {

struct HotkeyModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
};

// One system-wide key combination.
class GlobalHotkey {
public:
    virtual ~GlobalHotkey() = default;
    // Takes the combination of `key` (' ' or 'a' to 'z') and `modifiers`; false when the system
    // refuses, another program holds it, or there is no way to take keys system-wide.
    virtual bool grab(char key, HotkeyModifiers modifiers) = 0;
    virtual void release() = 0;

    // Runs once per press of the combination; holding it down does not repeat.
    std::function<void()> onPressed;
};

}  // namespace orvel::host
