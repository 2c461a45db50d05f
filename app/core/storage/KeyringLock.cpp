#include "core/storage/KeyringLock.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace orvel {

QCoro::Task<KeyringLock> secretServiceLock() { return secretServiceLockOn(QDBusConnection::sessionBus()); }

QCoro::Task<KeyringLock> secretServiceLockOn(QDBusConnection bus) {
    if (!bus.isConnected()) co_return KeyringLock::unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 1000));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusVariant> reply = watcher;
    if (reply.isError()) co_return KeyringLock::unknown;
    const QVariant value = reply.value().variant();
    if (value.typeId() != QMetaType::Bool) co_return KeyringLock::unknown;
    co_return value.toBool() ? KeyringLock::locked : KeyringLock::unlocked;
}

}  // namespace orvel
