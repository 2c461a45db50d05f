#pragma once

#include <QCoroTask>
#include <QList>
#include <exception>
#include <memory>
#include <vector>

#include "data/transport/Envelopes.h"

namespace orvel::data {

// What outgoing packets are handed to: the realtime fan-out, or the local sink.
class PacketTransport {
public:
    virtual ~PacketTransport() = default;
    // Completes when the transport has taken the packet (for the realtime form: when the server
    // acknowledged it).
    virtual QCoro::Task<> send(OutboundEnvelope envelope) = 0;
    // Whether it takes packets now.
    virtual bool isAvailable() const = 0;
    // Whether packets leave only over TLS with pinned certificates.
    virtual bool isSecure() const = 0;
};

// An in-memory sink for a build without a realtime path: every packet is taken at once. Nothing
// leaves the device, so it counts as secure.
class LocalTransport final : public PacketTransport {
public:
    explicit LocalTransport(bool available = true) : available_(available) {}
    QCoro::Task<> send(OutboundEnvelope envelope) override;
    bool isAvailable() const override { return available_; }
    bool isSecure() const override { return true; }
    const QList<OutboundEnvelope>& sent() const { return sent_; }

private:
    bool available_;
    QList<OutboundEnvelope> sent_;
};

// The transport of a build with a server while no realtime path exists (no identity yet): nothing is
// taken, every send fails with TransportUnavailable("offline"), so messages wait in the outbox.
class UnavailableTransport final : public PacketTransport {
public:
    QCoro::Task<> send(OutboundEnvelope envelope) override;
    bool isAvailable() const override { return false; }
    bool isSecure() const override { return false; }
};

// How far a run of delivered envelopes was applied.
struct DeliveryBatchOutcome {
    // How many leading envelopes were applied or dropped; these may be acknowledged.
    int consumed = 0;
    // Why envelope `consumed` was not applied; none when the rest merely waits for the next run.
    std::exception_ptr failure;
};

// What a sink read of a run of envelopes before the run's turn; only that sink can use it.
class ReadAheadRun {
public:
    virtual ~ReadAheadRun() = default;
};
using ReadAheadPtr = std::shared_ptr<const ReadAheadRun>;

// Reads envelopes as they arrive, on a thread of the realtime client's own: only from what it was
// built with, never from its sink's state.
class EnvelopeDecoder {
public:
    virtual ~EnvelopeDecoder() = default;
    // None for an envelope it leaves to the sink.
    virtual std::shared_ptr<const DecodedEnvelope> decode(const DeliveredEnvelope& envelope) const = 0;
};

// Where the realtime client hands delivered envelopes: the current chat repository.
class IncomingEnvelopeSink {
public:
    virtual ~IncomingEnvelopeSink() = default;
    // What reads the envelopes before they are handed over (kept in DeliveredEnvelope::decoded); none
    // by default.
    virtual std::shared_ptr<const EnvelopeDecoder> envelopeDecoder() const;
    // Completes when the envelope is applied (also when it is ignored); a failure leaves it
    // unacknowledged.
    virtual QCoro::Task<> applyIncomingMessage(DeliveredEnvelope envelope) = 0;
    // Reads a run while the run before it is still being applied, so applying it later reads nothing
    // again. Changes nothing: the run may never be applied, or be read again. None by default.
    virtual ReadAheadPtr readIncomingAhead(const std::vector<DeliveredEnvelope>& envelopes) const;
    // Applies a leading part of the envelopes, in order; by default one after another up to the
    // first failure. `ahead` is what readIncomingAhead answered for these envelopes, or none.
    virtual QCoro::Task<DeliveryBatchOutcome> applyIncomingBatch(std::vector<DeliveredEnvelope> envelopes,
                                                                 ReadAheadPtr ahead = nullptr);
};

// Throws std::logic_error "Сообщения нельзя отправлять без TLS и привязки сертификата (ADR-0014)." when
// the transport is available and not secure.
void requireSecureTransport(const PacketTransport& transport);

}  // namespace orvel::data
