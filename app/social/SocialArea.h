#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::social {

// Registers what the social area owns: the feed tab. Call once at start-up.
void installSocialArea(AreaInstall& install);

}  // namespace orvel::social
