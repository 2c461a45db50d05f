#pragma once

namespace orvel::design {

// The platform's haptic feedback. The desktop edition has none; tests install a recorder.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void selectionClick() {}
    virtual void lightImpact() {}
    virtual void mediumImpact() {}
};

Haptics& haptics();
void setHaptics(Haptics* haptics);  // nullptr restores the silent default

}  // namespace orvel::design
