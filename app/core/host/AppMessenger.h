#pragma once

namespace orvel {
namespace engine {
class BinaryMessenger;
}

// The application end of the engine's messenger, set once at start-up before the providers run.
// Null in a process without an engine: channel clients then answer as without a host.
engine::BinaryMessenger* appMessenger();
void setAppMessenger(engine::BinaryMessenger* messenger);

}  // namespace orvel
