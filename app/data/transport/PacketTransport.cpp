#include "data/transport/PacketTransport.h"

#include <stdexcept>

#include "data/realtime/TvkErrors.h"

namespace orvel {

QCoro::Task<> LocalTransport::send(OutboundEnvelope envelope) {
    sent_.append(std::move(envelope));
    co_return;
}

QCoro::Task<> UnavailableTransport::send(OutboundEnvelope) {
    throw TransportUnavailable(QStringLiteral("offline"));
    co_return;
}

void requireSecureTransport(const PacketTransport& transport) {
    if (transport.isAvailable() && !transport.isSecure())
        throw std::logic_error("Сообщения нельзя отправлять без TLS и привязки сертификата (ADR-0014).");
}

}  // namespace orvel
