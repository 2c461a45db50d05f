#pragma once

#include <functional>
#include <string>

#include "platform/win32/StandardCodec.h"

namespace orvel::host::win32 {

// A reply to a binary message. Empty bytes mean "no handler on the other side".
using BinaryReply = std::function<void(const Bytes& reply)>;
using BinaryMessageHandler = std::function<void(const Bytes& message, BinaryReply reply)>;

// One end of the engine's channel transport between the application and the host.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;
    // Sends to the handler on the other end; the reply comes later on the UI thread.
    virtual void send(const std::string& channel, const Bytes& message, BinaryReply reply = {}) = 0;
    // Sets (or, with an empty handler, removes) the handler for messages from the other end.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace orvel::host::win32
