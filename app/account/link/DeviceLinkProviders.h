#pragma once

#include <memory>

#include "account/link/DeviceLinkApi.h"
#include "core/providers/Providers.h"

namespace orvel::account {

// The live device-link service over the main API client when a server is configured, else the demo one.
extern const Provider<std::shared_ptr<DeviceLinkApi>> deviceLinkApiProvider;

}  // namespace orvel::account
