/*
 * Puts a four-byte magic before a payload's text and takes it off again. Decoding goes through
 * packetBody, so length and magic are checked before the text is.
 */
#include "data/packet/PacketCodec.h"

#include "data/net/StrictUtf8.h"

namespace orvel::data {
namespace {

const QString& notOrv2Text() {
    static const QString text = QStringLiteral("Пакет не в формате ORV2");
    return text;
}

}  // namespace

QByteArray PacketCodec::encodePacket(const QString& jsonText) const {
    // The array also holds a terminating zero; the explicit length keeps it out of the packet.
    QByteArray out(kMagic, 4);
    out.append(jsonText.toUtf8());
    return out;
}

QByteArrayView PacketCodec::packetBody(const QByteArray& packet) const {
    // Must come before the view below, which reads four bytes. Exactly four bytes pass and give an
    // empty body.
    if (packet.size() < 4) throw FormatError(notOrv2Text().toStdString());
    const QByteArrayView magic(packet.constData(), 4);
    if (magic != QByteArrayView(kMagic, 4) && magic != QByteArrayView(kOlderMagic, 4))
        throw FormatError(notOrv2Text().toStdString());
    return QByteArrayView(packet).sliced(4);
}

QString PacketCodec::decodePacket(const QByteArray& packet) const {
    const QByteArrayView body = packetBody(packet);
    bool ok = false;
    QString text = decodeUtf8Strict(body, &ok);
    if (!ok) throw FormatError("malformed UTF-8 in packet");
    return text;
}

}  // namespace orvel::data
