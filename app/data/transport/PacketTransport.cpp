#include "data/transport/PacketTransport.h"

#include <stdexcept>

namespace orvel {

QCoro::Task<> LocalTransport::send(OutboundEnvelope envelope) {
    sent_.append(std::move(envelope));
    co_return;
}

void requireSecureTransport(const PacketTransport& transport) {
    if (transport.isAvailable() && !transport.isSecure())
        throw std::logic_error("Сообщения нельзя отправлять без TLS и привязки сертификата (ADR-0014).");
}

}  // namespace orvel
