/*
 * Holds the process-wide messenger pointer without owning it; null until one is set.
 */
#include "core/host/AppMessenger.h"

namespace orvel {

namespace {
engine::BinaryMessenger* g_messenger = nullptr;
}

engine::BinaryMessenger* appMessenger() { return g_messenger; }
void setAppMessenger(engine::BinaryMessenger* messenger) { g_messenger = messenger; }

}  // namespace orvel
