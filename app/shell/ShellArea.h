#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::shell {

// Registers the shell's own screens (home, first-run screens, the placeholder and page loader),
// its slot in the settings screen ("DesktopSettings") and the router as the features' navigator.
void installShellArea(AreaInstall& install);

}  // namespace orvel::shell
