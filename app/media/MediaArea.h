#pragma once

#include "core/hooks/AreaInstall.h"

namespace orvel::media {

// The file sender of the chat screen and the media cache of the storage tile.
void installMediaArea(AreaInstall& install);

}  // namespace orvel::media
