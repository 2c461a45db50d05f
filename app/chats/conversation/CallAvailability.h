#pragma once

#include <functional>

#include "core/providers/Providers.h"

namespace orvel::chats {

// Whether a call controller exists, so call routes carry their conversation. The calls area installs
// the body at start-up; without one there is no controller.
extern const Provider<bool> callControllerAvailableProvider;
void installCallControllerAvailability(std::function<bool(Ref&)> body);

}  // namespace orvel::chats
