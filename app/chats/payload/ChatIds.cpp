/*
 * Makes and takes apart the textual ids of messages and direct chats.
 */
#include "chats/payload/ChatIds.h"

#include <QRandomGenerator>
#include <QStringList>
#include <chrono>
#include <cstring>

namespace orvel::chats {
namespace {

// 32 hex digits grouped 8-4-4-4-12.
QString groupedHex(const QString& digits) {
    return digits.mid(0, 8) + u'-' + digits.mid(8, 4) + u'-' + digits.mid(12, 4) + u'-' + digits.mid(16, 4) + u'-' +
           digits.mid(20, 12);
}

}  // namespace

QString uuidV4FromBytes(std::array<std::uint8_t, 16> bytes) {
    // Keeps the low four bits and forces the high four to 4, the version: 0xFF becomes 0x4F.
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    // Forces the top two bits to 10, the variant: 0xFF becomes 0xBF.
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    return groupedHex(QString::fromLatin1(raw.toHex()));
}

QString newUuidV4() {
    std::array<std::uint8_t, 16> bytes{};
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    static_assert(sizeof(words) == sizeof(bytes));
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return uuidV4FromBytes(bytes);
}

QString clockUuid(qint64 microsSinceEpoch) {
    // No version or variant bits are set here, so 255 gives 30 zeros followed by "ff", then the
    // dashes.
    return groupedHex(QStringLiteral("%1").arg(quint64(microsSinceEpoch), 32, 16, QChar(u'0')));
}

QString randomUuid() {
    using namespace std::chrono;
    return clockUuid(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QString directChatId(const QString& a, const QString& b) {
    // Sorting makes the argument order irrelevant: ("b", "a") and ("a", "b") both give "dm:a:b".
    return a > b ? QStringLiteral("dm:") + b + u':' + a : QStringLiteral("dm:") + a + u':' + b;
}

std::optional<QString> peerOfDirectChat(const QString& conversationId, const QString& ownUserId) {
    const QStringList parts = conversationId.split(u':');
    // A participant id that itself contains ":" yields more than three parts and so no peer.
    if (parts.size() != 3 || parts[0] != u"dm") return std::nullopt;
    if (parts[1] == ownUserId) return parts[2];
    if (parts[2] == ownUserId) return parts[1];
    return std::nullopt;
}

}  // namespace orvel::chats
