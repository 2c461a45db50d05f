#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>

#include "orvel/engine/MethodChannel.h"

namespace orvel {

class TimerFactory;

// How one call to the host ended.
struct HostReply {
    enum class Kind { Value, Missing, PlatformError, Timeout, Failure };
    Kind kind = Kind::Value;
    engine::EncodableValue value;  // for Value
    std::exception_ptr error;      // for PlatformError and Failure

    bool hasValue() const { return kind == Kind::Value; }
    // The value, or none for a missing handler or a platform error; other failures are rethrown.
    std::optional<engine::EncodableValue> valueOrNone() const;
};

// Calls `method` on the host. With `timers` and a positive `timeoutMs`, a host that has not answered
// by then ends the call as Timeout (a late answer is dropped).
QCoro::Task<HostReply> callHost(engine::MethodChannel& channel, const QString& method,
                                engine::EncodableValue arguments = {}, TimerFactory* timers = nullptr,
                                qint64 timeoutMs = 0);

}  // namespace orvel
