#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace orvel::chats {

// A random version 4 UUID (RFC 4122 variant), 36 lower-case characters, from the system's secure
// random source. Every own message, receipt and signal id comes from here.
QString newUuidV4();
// The UUID form of 16 bytes with the version and variant bits set.
QString uuidV4FromBytes(std::array<std::uint8_t, 16> bytes);

// An identifier in UUID form made from the current time in microseconds since the epoch (32 hex
// digits, zero-padded). Two calls within one microsecond give the same text.
QString randomUuid();
QString clockUuid(qint64 microsSinceEpoch);

// "dm:" + the smaller id + ":" + the larger (UTF-16 order): both sides name the chat alike.
QString directChatId(const QString& a, const QString& b);
// The other participant of "dm:x:y" when the own user is x or y; none otherwise.
std::optional<QString> peerOfDirectChat(const QString& conversationId, const QString& ownUserId);

}  // namespace orvel::chats
