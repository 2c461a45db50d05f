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
// device starts at 0.
QCoro::Task<qint64> readLastSeq(std::shared_ptr<SettingsStore> settings, QString userId, QString deviceId);
QCoro::Task<> writeLastSeq(std::shared_ptr<SettingsStore> settings, QString userId, QString deviceId, qint64 seq);
// Once at start, before anyone signs in: earlier versions kept one number per user
// ("tvk_seq.<user id>"). It belongs to the device of the stored identity, which takes it over
// unless it has a number of its own; every other per-user number is dropped, so a device that signs
// in later starts at 0 and receives what waits for it.
QCoro::Task<> upgradeSequenceKeys(std::shared_ptr<SettingsStore> settings);

// The current receiver of delivered envelopes: every build of the chat repository offers itself and
// withdraws when disposed, so deliveries reach the current one and wait while there is none.
extern const Provider<std::shared_ptr<Handoff<IncomingEnvelopeSink>>> incomingEnvelopeHandoffProvider;

// The realtime client of the signed-in identity: none without a realtime URL (no server) or without an
// identity. Rebuilt when the configuration, the identity or the TLS policy changes; the old one is
// closed. It does not connect by itself.
extern const Provider<std::shared_ptr<TvkClient>> tvkClientProvider;

}  // namespace orvel::data
