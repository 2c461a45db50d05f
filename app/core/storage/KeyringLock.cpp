/*
 * Asks the desktop's Secret Service over D-Bus whether the default collection is locked, and
 * whether an entry exists for a service and key. Both questions build a call, await the reply
 * without blocking the event loop and map it to an enum. A missing connection or an error reply
 * gives unknown, which keeps a failed question apart from a real answer. The shorter functions ask
 * on the session bus; the others take the connection from the caller.
 */
#include "core/storage/KeyringLock.h"

#include <QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace orvel {

namespace {

const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");

using Attributes = QMap<QString, QString>;

}  // namespace

QCoro::Task<KeyringLock> secretServiceLock() { return secretServiceLockOn(QDBusConnection::sessionBus()); }

QCoro::Task<KeyringLock> secretServiceLockOn(QDBusConnection bus) {
    if (!bus.isConnected()) co_return KeyringLock::unknown;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kSecretsName, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // The 1000 is a timeout in milliseconds: a service that stays silent for a second produces an
    // error reply, which ends as unknown.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 1000));
    // Suspends only while the reply is still outstanding. The watcher is part of the coroutine
    // frame, so it outlives the suspension.
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusVariant> reply = watcher;
    if (reply.isError()) co_return KeyringLock::unknown;
    const QVariant value = reply.value().variant();
    // Without this check toBool could turn a value of another type into false, and the collection
    // would be reported as unlocked.
    if (value.typeId() != QMetaType::Bool) co_return KeyringLock::unknown;
    co_return value.toBool() ? KeyringLock::locked : KeyringLock::unlocked;
}

QCoro::Task<KeyringEntry> secretServiceEntry(QString service, QString key) {
    return secretServiceEntryOn(QDBusConnection::sessionBus(), std::move(service), std::move(key));
}

QCoro::Task<KeyringEntry> secretServiceEntryOn(QDBusConnection bus, QString service, QString key) {
    if (!bus.isConnected()) co_return KeyringEntry::unknown;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kSecretsName, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // Qt D-Bus has to know the attribute map type before it can send it; the static makes the
    // registration run once.
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
    Attributes attributes;
    // The key is searched as "user" and the service as "server", so an entry stored under other
    // attribute names is not found.
    attributes.insert(QStringLiteral("user"), key);
    attributes.insert(QStringLiteral("server"), service);
    call << QVariant::fromValue(attributes);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 1000));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    if (reply.isError()) co_return KeyringEntry::unknown;
    // The reply lists unlocked matches first and locked ones second; when both lists have entries,
    // unlocked wins.
    if (!reply.argumentAt<0>().isEmpty()) co_return KeyringEntry::unlocked;
    if (!reply.argumentAt<1>().isEmpty()) co_return KeyringEntry::locked;
    co_return KeyringEntry::absent;
}

}  // namespace orvel
