#pragma once

#include <memory>

#include "data/realtime/TvkClient.h"
#include "data/store/Handoff.h"
#include "data/transport/PacketTransport.h"
#include "core/providers/Providers.h"

namespace orvel {

class SettingsStore;

// The sequence number of the last applied delivery of `userId` ("tvk_seq.<user id>", 0 when none).
QCoro::Task<qint64> readLastSeq(std::shared_ptr<SettingsStore> settings, QString userId);
QCoro::Task<> writeLastSeq(std::shared_ptr<SettingsStore> settings, QString userId, qint64 seq);

// The current receiver of delivered envelopes: every build of the chat repository offers itself and
// withdraws when disposed, so deliveries reach the current one and wait while there is none.
extern const Provider<std::shared_ptr<Handoff<IncomingEnvelopeSink>>> incomingEnvelopeHandoffProvider;

// The realtime client of the signed-in identity: none without a realtime URL (no server) or without an
// identity. Rebuilt when the configuration, the identity or the TLS policy changes; the old one is
// closed. It does not connect by itself.
extern const Provider<std::shared_ptr<TvkClient>> tvkClientProvider;

}  // namespace orvel
