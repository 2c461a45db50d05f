#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::assistant {

// Registers the assistant area's screens; called once at start-up, before the first screen is built.
void installAssistantArea(AreaInstall& install);

}  // namespace orvel::assistant
