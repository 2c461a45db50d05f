#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "chats/repository/IncomingBatch.h"
#include "core/text/AppStrings.h"
#include "data/packet/PacketCodec.h"
#include "data/transport/PacketTransport.h"

namespace orvel::chats {

class IncomingDecoder;

// A delivery read ahead by an IncomingDecoder: what applying it comes to.
struct DecodedIncoming final : data::DecodedEnvelope {
    std::shared_ptr<const IncomingDecoder> by;
    // Taken by the first run that reads it on the UI thread; a run read again decodes its envelope anew.
    mutable std::optional<IncomingOp> op;
    // A message without a server time, dated when it is applied.
    bool datedOnArrival = false;
};

// Reads what a user's delivery comes to (its payload, whether its sender may write there) for one
// signed-in user in one language's texts, from nothing else: safe on any thread. System and privacy
// deliveries are left to the repository.
class IncomingDecoder final : public data::EnvelopeDecoder, public std::enable_shared_from_this<IncomingDecoder> {
public:
    IncomingDecoder(QString ownUserId, const AppStrings& strings);

    std::shared_ptr<const data::DecodedEnvelope> decode(const data::DeliveredEnvelope& envelope) const override;
    // What a delivery that is not a system one comes to. A message without a server time gets no time
    // and `datedOnArrival` is set.
    IncomingOp opOf(const data::DeliveredEnvelope& envelope, bool* datedOnArrival) const;

    const QString& ownUserId() const { return ownUserId_; }
    const AppStrings& strings() const { return strings_; }

private:
    bool mayDeliver(const data::DeliveredEnvelope& envelope, bool fromMe) const;

    QString ownUserId_;
    const AppStrings& strings_;
    data::PacketCodec codec_;
};

}  // namespace orvel::chats
