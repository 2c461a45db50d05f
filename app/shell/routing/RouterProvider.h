#pragma once

#include <memory>

#include "core/providers/Providers.h"
#include "shell/routing/Router.h"

namespace orvel::shell {

// The application's router, built once on first read with the session refresh signal, and kept
// for the life of the container.
extern const Provider<std::shared_ptr<Router>> routerProvider;

}  // namespace orvel::shell
