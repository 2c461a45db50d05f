#pragma once

#include <memory>

#include "calls/secretary/SecretaryTranscript.h"
#include "core/providers/Providers.h"

namespace orvel::calls {

// The transcript of the last receptionist conversation, one per container.
extern const Provider<std::shared_ptr<SecretaryTranscript>> secretaryTranscriptProvider;

// The signed-in user's display name for the receptionist: empty while the profile has none.
QString secretaryOwnName(Ref& ref);

}  // namespace orvel::calls
