#pragma once

#include <memory>

#include "account/signin/AuthApi.h"
#include "account/signin/DeviceDescriptor.h"
#include "core/async/Clock.h"
#include "core/providers/Providers.h"

namespace orvel::account {

// The current push service's token map, asked at each sign-in (none from this edition's service).
extern const Provider<PushTokenGetter> pushTokenGetterProvider;
// The live sign-in service over the main API client when a server is configured, else the demo one.
extern const Provider<std::shared_ptr<AuthApi>> authApiProvider;

}  // namespace orvel::account
