#pragma once

#include <memory>

#include "assistant/chain/AssistantBackend.h"
#include "core/providers/Providers.h"

namespace orvel::assistant {

// The answerer chain: memory commands, then the on-device intent router, then the server stream when
// an assistant service client exists and the demo answerer otherwise. Rebuilt (with an empty server
// conversation) whenever the client, the memory store, the on-device model's state or the intent
// parser changes.
extern const Provider<std::shared_ptr<AssistantBackend>> assistantBackendProvider;

}  // namespace orvel::assistant
