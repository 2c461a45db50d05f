#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace orvel::data {

// A packet or text that is not in the expected byte format.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// The wire form of one chat payload: the magic "ORV2" followed by the payload's JSON text in UTF-8.
// The older magic "ORV0" is read alike and never written. Stateless.
class PacketCodec {
public:
    static constexpr char kMagic[] = "ORV2";
    static constexpr char kOlderMagic[] = "ORV0";

    QByteArray encodePacket(const QString& jsonText) const;
    // The payload text; throws FormatError for a short packet, a wrong magic or malformed UTF-8.
    QString decodePacket(const QByteArray& packet) const;
    // The payload's bytes after the magic, not yet checked as UTF-8 (a view into `packet`); throws
    // FormatError for a short packet or a wrong magic.
    QByteArrayView packetBody(const QByteArray& packet) const;
};

}  // namespace orvel::data
