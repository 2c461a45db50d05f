#pragma once

#include <QList>
#include <QObject>
#include <optional>

namespace orvel::data {

enum class ConnectionType { none, wifi, ethernet, mobile, bluetooth, vpn, other };

// The platform's connectivity service: the current connection types and their changes.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The current connection types; throws std::runtime_error when the service cannot be asked.
    virtual QList<ConnectionType> current() = 0;
    // Whether the service can be asked at all: false where no service is there, so current() would
    // only throw.
    virtual bool available() const { return true; }

signals:
    void changed(const QList<ConnectionType>& types);
};

// Connectivity over QNetworkInformation: reachability "disconnected" is [none], anything else is one
// link of the reported medium (an unknown medium or reachability counts as a link, not Wi-Fi).
class QtConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit QtConnectivitySource(QObject* parent = nullptr);
    QList<ConnectionType> current() override;
    bool available() const override;

private:
    bool loaded_ = false;
};

// Whether the device is online: true while nothing is known and when the source is not available or
// its first query fails (then no change is followed); otherwise whether any connection type is not none. The first
// value is set on construction; `onlineChanged` reports each later change.
class OnlineStatus : public QObject {
    Q_OBJECT
public:
    explicit OnlineStatus(ConnectivitySource* source, QObject* parent = nullptr);
    bool isOnline() const { return online_.value_or(true); }

signals:
    void onlineChanged(bool online);

private:
    void emitValue(bool online);
    static bool anyLink(const QList<ConnectionType>& types);

    std::optional<bool> online_;
    std::optional<QList<ConnectionType>> lastTypes_;
};

}  // namespace orvel::data
