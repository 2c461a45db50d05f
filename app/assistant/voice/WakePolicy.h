#pragma once

#include <QString>

#include "core/hooks/ShellHooks.h"

namespace orvel::assistant {

enum class WakeMode { off, foreground, background };
QString wakeModeName(WakeMode mode);

// The platform the policy is decided for; this edition always runs as windows.
enum class WakePlatform { windows, web, ios };

// Everything that decides whether, and how, the spotter runs.
struct WakePolicyInput {
    WakePlatform platform = WakePlatform::windows;
    AppVisibility visibility = AppVisibility::Foreground;
    bool enabled = false;              // wake_word
    bool inBackgroundAllowed = false;  // wake_word_bg
    bool permission = false;           // microphone permission
    bool inCall = false;
    bool available = false;  // the spotter says it can run

    WakeMode mode() const;
};

}  // namespace orvel::assistant
