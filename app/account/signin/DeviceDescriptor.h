#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "core/async/Clock.h"
#include "core/hooks/PushService.h"
#include "data/net/ApiBody.h"

namespace orvel::account {

using PushTokenMap = orvel::PushTokenMap;
// The platform's current push-token map, or none.
using PushTokenGetter = std::function<QCoro::Task<std::optional<PushTokenMap>>()>;

inline constexpr qint64 kPushTokenWaitMs = 3000;

// The "device" object sent with every sign-in: {"platform": "windows", "name": "Orvel windows",
// "push": ...}. "push" is the getter's map when it answers within 3 s; null when it answers none;
// an empty object when it fails, is slower or is missing. Never fails.
QCoro::Task<data::Json> describeDevice(PushTokenGetter pushTokens, TimerFactory& timers);

}  // namespace orvel::account
