#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "chats/payload/MessagePayload.h"
#include "data/outbox/Outbox.h"

namespace orvel::chats {

// What the outbox reads of a queued packet. A packet is at least 4 bytes starting with "ORV" (the
// fourth byte is not examined) followed by strict UTF-8 JSON; anything else reads as no packet.

// Both of the below from one reading of the packet: what the outbox sends with it.
data::PacketRefs packetRefs(const QByteArray& packet);
// [attachment id] for a file packet; empty for every other packet and for unreadable bytes.
QStringList packetItems(const QByteArray& packet);
// The private-media options object of a file packet whose attachment has them; none otherwise.
std::optional<PayloadJson> packetPayloadOrNull(const QByteArray& packet);
// The private-media options object when the payload text reads as such a file; none otherwise
// (also for text that is not JSON).
std::optional<PayloadJson> privateOptionsOf(const QString& payloadJson);

}  // namespace orvel::chats
