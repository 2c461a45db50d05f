#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::assistant {

// Registers the assistant area's screens and the voice strip, and plugs the hotkey and the app's
// visibility into the voice controller; called once at start-up, before the first screen is built.
void installAssistantArea(AreaInstall& install);

}  // namespace orvel::assistant
