#pragma once

#include "platform/win32/EngineEmbedding.h"

#ifdef ORVEL_SCREEN_GUARD_BUILDING
#define ORVEL_SCREEN_GUARD_API __declspec(dllexport)
#else
#define ORVEL_SCREEN_GUARD_API __declspec(dllimport)
#endif

extern "C" {
// The library's only export: registers the screen guard with the engine's registrar.
ORVEL_SCREEN_GUARD_API void OrvelScreenGuardPluginCApiRegisterWithRegistrar(OrvelPluginRegistrarRef registrar);
}
