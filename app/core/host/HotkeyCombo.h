#pragma once

#include <QString>
#include <vector>

#include "orvel/engine/EncodableValue.h"

namespace orvel {

// A system-wide key combination: "space" or one lower-case letter, and its modifiers.
struct HotkeyCombo {
    QString key;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;

    // Space without Ctrl, or Shift without Ctrl, is never offered to the host.
    bool isSkipped() const;
    bool isWellFormed() const;
    // The arguments of "register".
    engine::EncodableValue toArguments() const;
    QString describe() const;  // "Ctrl+Alt+Space"
    friend bool operator==(const HotkeyCombo&, const HotkeyCombo&) = default;
};

// Ctrl+Alt+Space, then Ctrl+Alt+O, then Ctrl+Alt+Shift+O.
std::vector<HotkeyCombo> defaultHotkeyCandidates();

}  // namespace orvel
