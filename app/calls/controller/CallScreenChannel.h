#pragma once

#include <memory>

#include "calls/controller/CallStates.h"

namespace orvel {
class TimerFactory;
}

namespace orvel::engine {
class BinaryMessenger;
}

namespace orvel::calls {

// How the desktop host should show the call window ("orvel/call_screen").
class CallScreenChannel {
public:
    virtual ~CallScreenChannel() = default;
    // Invokes "set" {"mode": <name>} without waiting; a missing host side and platform errors are
    // ignored, other failures surface as uncaught errors.
    virtual void setMode(CallScreenMode mode) = 0;
};

// The channel over the engine's messenger; without a messenger every call is a missing host side.
std::shared_ptr<CallScreenChannel> hostCallScreenChannel(engine::BinaryMessenger* messenger);

}  // namespace orvel::calls
