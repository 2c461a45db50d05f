#pragma once

#include "orvel/engine/Plugin.h"

extern "C" {
// The library's only export: registers the screen guard with the engine's registrar.
__attribute__((visibility("default"))) void OrvelScreenGuardPluginCApiRegisterWithRegistrar(
    OrvelPluginRegistrarRef registrar);
}
