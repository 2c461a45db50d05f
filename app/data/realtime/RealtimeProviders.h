#pragma once

#include <memory>

#include "core/providers/Providers.h"
#include "data/realtime/TvkClient.h"
#include "data/store/Handoff.h"
#include "data/transport/PacketTransport.h"

namespace orvel {
class SettingsStore;
}

namespace orvel::data {

// Where one device's sequence number is kept: "tvk_seq.<user id>|<device id>".
QString deviceSeqKey(const QString& userId, const QString& deviceId);
// The sequence number of the last delivery applied on one device of `userId` (0 when none): a new
// device starts at 0. A number stored per user by earlier versions is taken over by the first device
// that reads it.
QCoro::Task<qint64> readLastSeq(std::shared_ptr<SettingsStore> settings, QString userId, QString deviceId);
QCoro::Task<> writeLastSeq(std::shared_ptr<SettingsStore> settings, QString userId, QString deviceId, qint64 seq);

// The current receiver of delivered envelopes: every build of the chat repository offers itself and
// withdraws when disposed, so deliveries reach the current one and wait while there is none.
extern const Provider<std::shared_ptr<Handoff<IncomingEnvelopeSink>>> incomingEnvelopeHandoffProvider;

// The realtime client of the signed-in identity: none without a realtime URL (no server) or without an
// identity. Rebuilt when the configuration, the identity or the TLS policy changes; the old one is
// closed. It does not connect by itself.
extern const Provider<std::shared_ptr<TvkClient>> tvkClientProvider;

}  // namespace orvel::data
