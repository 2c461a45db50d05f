#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::social {

// Registers what the social area owns: the feed tab, the loyalty cards, bookings, catalog and business
// verification screens, the booking flow's dialogs and the assistant's booking flow. Call once at
// start-up.
void installSocialArea(AreaInstall& install);

}  // namespace orvel::social
