#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <functional>

namespace orvel {

enum class KeyringLock { unknown, unlocked, locked };

// Whether the Secret Service's default collection on the session bus is locked; unknown when no
// service answers within a second.
QCoro::Task<KeyringLock> secretServiceLock();
QCoro::Task<KeyringLock> secretServiceLockOn(QDBusConnection bus);

using KeyringLockProbe = std::function<QCoro::Task<KeyringLock>()>;

}  // namespace orvel
