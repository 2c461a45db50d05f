#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::ondevice {

// Registers the model panel and gives the shell the import of a dropped model file.
void installOnDeviceArea(AreaInstall& install);

}  // namespace orvel::ondevice
