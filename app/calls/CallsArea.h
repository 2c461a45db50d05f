#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::calls {

// Registers what the calls area owns: the calls tab, the call and receptionist screens, the group call
// bar of the chats, the incoming-call host of the root, the chats' knowledge of whether a call
// controller exists and the speech synthesis of the settings' voice sample. Call once at start-up, before
// the first container reads them.
void installCallsArea(AreaInstall& install);

}  // namespace orvel::calls
