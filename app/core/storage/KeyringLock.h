#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <functional>

namespace orvel {

enum class KeyringLock { unknown, unlocked, locked };

// Whether the Secret Service's default collection on the session bus is locked; unknown when no
// service answers within a second.
QCoro::Task<KeyringLock> secretServiceLock();
QCoro::Task<KeyringLock> secretServiceLockOn(QDBusConnection bus);

using KeyringLockProbe = std::function<QCoro::Task<KeyringLock>()>;

// Where the Secret Service keeps one entry of a keychain service: nowhere, readable, or behind a
// lock; unknown when no service answers within a second.
enum class KeyringEntry { unknown, absent, unlocked, locked };

// Searches by the attributes the keychain library stores an entry under (its key and service).
QCoro::Task<KeyringEntry> secretServiceEntry(QString service, QString key);
QCoro::Task<KeyringEntry> secretServiceEntryOn(QDBusConnection bus, QString service, QString key);

using KeyringEntryProbe = std::function<QCoro::Task<KeyringEntry>(QString key)>;

}  // namespace orvel
