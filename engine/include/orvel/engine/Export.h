/*
 * Exports marked symbols while building the engine; elsewhere the mark is empty.
 */
#pragma once

#if defined(ORVEL_ENGINE_BUILD)
#define ORVEL_ENGINE_API __attribute__((visibility("default")))
#else
#define ORVEL_ENGINE_API
#endif
