#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "orvel/engine/EncodableValue.h"

namespace orvel::engine {
class MethodChannel;
}

namespace orvel::assistant {

// Calls a platform method; none when the channel is missing or the platform has no handler for it.
// An error answer of the platform (PlatformException) and other failures propagate.
QCoro::Task<std::optional<engine::EncodableValue>> callIgnoringMissing(engine::MethodChannel* channel, QString method,
                                                                       engine::EncodableValue arguments = {});

// A channel value as text: strings as they are, numbers and booleans written out, anything else empty.
QString textOf(const engine::EncodableValue& value);

}  // namespace orvel::assistant
