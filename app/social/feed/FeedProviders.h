#pragma once

#include <memory>

#include "core/providers/Providers.h"
#include "social/feed/FeedApi.h"

namespace orvel::social {

// The feed client; none without a server or a signed-in identity (the feed tab then shows its
// sample content).
extern const Provider<std::shared_ptr<FeedApi>> feedApiProvider;

}  // namespace orvel::social
