/*
 * Shows desktop notifications over D-Bus and maps clicks back to the caller's tags. The first show
 * connects and subscribes to the service's signals; the asynchronous reply to each Notify call
 * brings the id under which its tag is stored. A click looks that id up, and a close forgets it.
 * tags_ and order_ hold the same ids, order_ with the oldest first, and must change together.
 */
#include "platform/linux/DBusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "HostLog.h"

namespace orvel::host {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

DBusNotifier::DBusNotifier(BusConnector bus, QObject* parent) : QObject(parent), connectBus_(std::move(bus)) {}

QDBusConnection& DBusNotifier::bus() {
    // Subscribing inside this branch connects each signal once, so a click is not delivered twice.
    if (!bus_) {
        bus_ = connectBus_();
        bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
        bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(notificationClosed(uint, uint)));
    }
    return *bus_;
}

void DBusNotifier::show(const QString& title, const QString& body, const QString& tag, Done done) {
    if (!bus().isConnected()) {
        done(false);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The 0 asks for a new notification instead of replacing one; -1 leaves the display time to
    // the desktop.
    message << QStringLiteral("Orvel") << uint(0) << QString() << title << body
            << QStringList{QStringLiteral("default"), QStringLiteral("Открыть Orvel")} << QVariantMap() << int(-1);
    // The watcher belongs to the notifier: a notifier destroyed first drops the pending answer with it.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message, kCallTimeoutMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, tag, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // Deferred because the watcher is still emitting this signal.
                         finished->deleteLater();
                         const QDBusPendingReply<uint> reply = *finished;
                         if (reply.isError()) {
                             qCInfo(lcHost).noquote() << "notification refused:" << reply.error().name();
                             done(false);
                             return;
                         }
                         const uint id = reply.value();
                         // An id the service hands out again gets the new tag but keeps its single
                         // place in order_. With 64 remembered, a 65th id pushes out the oldest.
                         if (!tags_.contains(id)) order_.append(id);
                         tags_.insert(id, tag);
                         while (order_.size() > kRememberedTags) tags_.remove(order_.takeFirst());
                         done(true);
                     });
}

void DBusNotifier::actionInvoked(uint id, const QString& action) {
    if (action != QLatin1String("default")) return;
    const auto it = tags_.constFind(id);
    // Ids not raised here, or already forgotten, are ignored.
    if (it == tags_.constEnd()) return;
    // Copied because the handler may change tags_ and invalidate the iterator.
    const QString tag = *it;
    qCInfo(lcHost) << "notification clicked";
    if (onClick) onClick(tag);
}

void DBusNotifier::notificationClosed(uint id, uint) {
    if (tags_.remove(id) > 0) order_.removeOne(id);
}

}  // namespace orvel::host
