#pragma once

namespace orvel::assistant {

// Registers the assistant area's screens; called once at start-up, before the first screen is built.
void installAssistantArea();

}  // namespace orvel::assistant
