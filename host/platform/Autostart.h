#pragma once

namespace orvel::host {

// Launch at startup of this program, hidden in the tray.
class Autostart {
public:
    virtual ~Autostart() = default;
    // False when the setting cannot be stored or removed; removing what is not there succeeds.
    virtual bool setEnabled(bool enabled) = 0;
    // True only when the system starts this very program.
    virtual bool isEnabled() = 0;
};

}  // namespace orvel::host
