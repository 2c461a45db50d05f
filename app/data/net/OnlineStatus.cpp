/*
 * Turns the platform's network information into a single online flag. The source maps reachability
 * and medium to connection types and reports them again on each change; OnlineStatus reduces them
 * to a bool and, after the first value, signals only when that bool flips. If the source cannot
 * answer at the start, the flag stays true and no change is followed.
 */
#include "data/net/OnlineStatus.h"

#include <QNetworkInformation>
#include <stdexcept>

namespace orvel::data {

QtConnectivitySource::QtConnectivitySource(QObject* parent) : ConnectivitySource(parent) {
    loaded_ = QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend();
    if (!loaded_) return;
    QNetworkInformation* info = QNetworkInformation::instance();
    auto report = [this] { emit changed(current()); };
    connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, report);
}

bool QtConnectivitySource::available() const { return loaded_ && QNetworkInformation::instance(); }

QList<ConnectionType> QtConnectivitySource::current() {
    QNetworkInformation* info = loaded_ ? QNetworkInformation::instance() : nullptr;
    if (!info) throw std::runtime_error("no connectivity backend");
    // Tested before the medium, so a disconnected device gives none whatever medium is reported.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return {ConnectionType::none};
    switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi:
            return {ConnectionType::wifi};
        case QNetworkInformation::TransportMedium::Ethernet:
            return {ConnectionType::ethernet};
        case QNetworkInformation::TransportMedium::Cellular:
            return {ConnectionType::mobile};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {ConnectionType::bluetooth};
        default:
            return {ConnectionType::other};
    }
}

OnlineStatus::OnlineStatus(ConnectivitySource* source, QObject* parent) : QObject(parent) {
    if (!source->available()) {
        emitValue(true);
        return;
    }
    QList<ConnectionType> first;
    try {
        first = source->current();
    } catch (const std::exception&) {
        emitValue(true);
        return;
    }
    lastTypes_ = first;
    emitValue(anyLink(first));
    // Connecting comes after the first successful query, so the early returns above leave no
    // subscription.
    connect(source, &ConnectivitySource::changed, this, [this](const QList<ConnectionType>& types) {
        if (lastTypes_ && *lastTypes_ == types) return;
        lastTypes_ = types;
        const bool online = anyLink(types);
        // Going from [wifi] to [mobile] updates lastTypes_ but emits nothing; [mobile] to [none]
        // then emits false.
        if (online_ != online) emitValue(online);
    });
}

bool OnlineStatus::anyLink(const QList<ConnectionType>& types) {
    // An empty list counts as offline.
    for (ConnectionType type : types)
        if (type != ConnectionType::none) return true;
    return false;
}

void OnlineStatus::emitValue(bool online) {
    online_ = online;
    emit onlineChanged(online);
}

}  // namespace orvel::data
