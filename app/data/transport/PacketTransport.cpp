/*
 * Supplies the transports that work without a network, the default behaviour of a sink, and a
 * check to run before sending.
 */
#include "data/transport/PacketTransport.h"

#include <stdexcept>

#include "data/realtime/TvkErrors.h"

namespace orvel::data {

QCoro::Task<> LocalTransport::send(OutboundEnvelope envelope) {
    sent_.append(std::move(envelope));
    co_return;
}

QCoro::Task<> UnavailableTransport::send(OutboundEnvelope) {
    throw TransportUnavailable(QStringLiteral("offline"));
    // Never reached, but it makes this a coroutine: the exception is kept in the task and surfaces
    // when that is awaited, not at the call.
    co_return;
}

std::shared_ptr<const EnvelopeDecoder> IncomingEnvelopeSink::envelopeDecoder() const { return nullptr; }

ReadAheadPtr IncomingEnvelopeSink::readIncomingAhead(const std::vector<DeliveredEnvelope>&) const { return nullptr; }

QCoro::Task<DeliveryBatchOutcome> IncomingEnvelopeSink::applyIncomingBatch(std::vector<DeliveredEnvelope> envelopes,
                                                                           ReadAheadPtr) {
    DeliveryBatchOutcome outcome;
    for (DeliveredEnvelope& envelope : envelopes) {
        try {
            co_await applyIncomingMessage(std::move(envelope));
        } catch (...) {
            // Stopping here keeps the order: if the third of five throws, consumed is 2 and the
            // last two are not tried.
            outcome.failure = std::current_exception();
            break;
        }
        ++outcome.consumed;
    }
    co_return outcome;
}

void requireSecureTransport(const PacketTransport& transport) {
    // An unavailable transport passes even when not secure, since it takes no packets.
    if (transport.isAvailable() && !transport.isSecure())
        throw std::logic_error("Сообщения нельзя отправлять без TLS и привязки сертификата (ADR-0014).");
}

}  // namespace orvel::data
