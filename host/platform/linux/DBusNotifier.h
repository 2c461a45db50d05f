#pragma once

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

#include "platform/Notifier.h"

class QDBusMessage;

namespace orvel::host {

// Notifications through the desktop's org.freedesktop.Notifications service. Each carries the
// "default" action, so a click on it comes back as ActionInvoked with the notification's id, which
// maps to the tag it was raised with.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    using BusConnector = std::function<QDBusConnection()>;

    explicit DBusNotifier(BusConnector bus, QObject* parent = nullptr);

    void show(const QString& title, const QString& body, const QString& tag, Done done) override;

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    static constexpr int kCallTimeoutMs = 15000;
    // Tags of the notifications that may still be on screen; the oldest go first past this count.
    static constexpr int kRememberedTags = 64;

    QDBusConnection& bus();

    BusConnector connectBus_;
    std::optional<QDBusConnection> bus_;
    QMap<uint, QString> tags_;
    QList<uint> order_;
};

}  // namespace orvel::host
