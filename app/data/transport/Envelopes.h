#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvel::data {

// One packet to send.
struct OutboundEnvelope {
    // Private-media options of an attachment (a JSON object), or none.
    std::optional<nlohmann::ordered_json> privateOptions;
    QStringList mediaRefs;
    QString clientMsgId;
    // "dm:<user id>:<user id>" for direct chats.
    QString conversationId;
    QByteArray packet;
    QString priority = QStringLiteral("normal");  // "normal" or "receipt"
};

// What a sink read of one received envelope before its turn (EnvelopeDecoder); only that sink can use it.
class DecodedEnvelope {
public:
    virtual ~DecodedEnvelope() = default;
};

// One packet received.
struct DeliveredEnvelope {
    QString senderDeviceId;
    bool isSystem = false;
    QString clientMsgId;
    QString conversationId;
    QString senderUserId;
    // The packet, or for a system delivery the UTF-8 bytes of its text.
    QByteArray bytes;
    QDateTime serverTime;  // in UTC: reading a local time costs a time-zone lookup each time
    // Read off the UI thread as it arrived, by the sink's decoder; none when it was not.
    std::shared_ptr<const DecodedEnvelope> decoded;
};

}  // namespace orvel::data
