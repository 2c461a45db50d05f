#pragma once

#include <memory>

#include "core/providers/Providers.h"
#include "media/api/MediaApi.h"

namespace orvel::media {

// None without a configured server.
extern const Provider<std::shared_ptr<MediaApi>> mediaApiProvider;

}  // namespace orvel::media
