#pragma once

#include <QHash>
#include <QStringList>
#include <memory>

#include "data/realtime/TvkClient.h"
#include "data/transport/DeviceAddress.h"
#include "data/transport/DeviceDirectory.h"
#include "data/transport/PacketTransport.h"

namespace orvel::data {

// Stands for some device of the peer when none is known.
inline constexpr auto kPlaceholderDeviceId = "00000000-0000-4000-8000-000000000000";

// The realtime form of the transport: a packet of a direct chat goes in one `send` frame to every
// device of the peer and to the sender's other devices, again with the devices the server reports
// missing (at most two more rounds, the same message id).
class TvkTransport final : public PacketTransport {
public:
    TvkTransport(bool devMode, std::shared_ptr<TvkClient> client, QString ownUserId, QString ownDeviceId,
                 std::shared_ptr<DeviceDirectory> directory);

    QCoro::Task<> send(OutboundEnvelope envelope) override { return sendDirect(std::move(envelope)); }
    // Whether the client can deliver now (connected).
    bool isAvailable() const override;
    // True exactly when the client's URL is wss and the client is pinned.
    bool isSecure() const override;

    // Fails with std::invalid_argument for a conversation that is not "dm:<a>:<b>" or that does not
    // include the own user, and with the realtime client's and the device lookup's failures.
    QCoro::Task<> sendDirect(OutboundEnvelope envelope);
    // The cached devices of the user when there are some, else the directory's answer (cached here
    // only for the own user); an ApiException of the lookup becomes TransportUnavailable("devices").
    QCoro::Task<QStringList> devicesOfUser(QString userId);

    bool devMode() const { return devMode_; }
    const std::shared_ptr<TvkClient>& client() const { return client_; }
    const QHash<QString, QStringList>& deviceCache() const { return deviceCache_; }

private:
    QCoro::Task<SendAck> sendTo(const OutboundEnvelope& envelope, const QString& ciphertext,
                                const DeviceAddressSet& recipients);

    bool devMode_;
    std::shared_ptr<TvkClient> client_;
    QString ownUserId_;
    QString ownDeviceId_;
    std::shared_ptr<DeviceDirectory> directory_;
    QHash<QString, QStringList> deviceCache_;
};

// The body of a `send` frame: client_msg_id, conversation_id, kind "direct", priority, media_refs (when
// any), private (when set), recipients (user_id, device_id, ciphertext, type "olm").
TvkJson buildSendBody(const OutboundEnvelope& envelope, const QString& ciphertext, const DeviceAddressSet& recipients);

}  // namespace orvel::data
