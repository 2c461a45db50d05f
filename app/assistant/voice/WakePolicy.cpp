/*
 * Decides from the current conditions whether the spotter runs and in which mode, and names the
 * modes for the start command. The vetoes come first, then a visible app wins over the background
 * setting.
 */
#include "assistant/voice/WakePolicy.h"

namespace orvel::assistant {

QString wakeModeName(WakeMode mode) {
    switch (mode) {
        case WakeMode::off:
            return QStringLiteral("off");
        case WakeMode::foreground:
            return QStringLiteral("foreground");
        case WakeMode::background:
            return QStringLiteral("background");
    }
    return QStringLiteral("off");
}

WakeMode WakePolicyInput::mode() const {
    if (!enabled || !permission || !available || inCall) return WakeMode::off;
    if (platform == WakePlatform::web) return WakeMode::off;
    if (visibility == AppVisibility::Foreground) return WakeMode::foreground;
    // On iOS an app out of the foreground ends in off even with inBackgroundAllowed set.
    if (inBackgroundAllowed && platform != WakePlatform::ios) return WakeMode::background;
    return WakeMode::off;
}

}  // namespace orvel::assistant
