#pragma once

#include <QString>

#include "orvel/engine/MethodChannel.h"

namespace orvel::test {

// How the calling side saw one method call: how often it was answered, the value, and the failure
// ("not implemented", the code of an error answer, or the exception's text).
struct ChannelReply {
    int answers = 0;
    engine::EncodableValue value;
    QString failure;
};

// Calls `method` and waits for the answer, leaving the event loop room for a stray second one.
ChannelReply callChannel(engine::MethodChannel& channel, const QString& method,
                         const engine::EncodableValue& arguments = {});

}  // namespace orvel::test
