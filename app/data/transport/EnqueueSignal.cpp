/*
 * Wraps a signal in a JSON packet and hands it straight to the transport, finishing when the send
 * does.
 */
#include "data/transport/EnqueueSignal.h"

#include <QUuid>

#include "data/packet/PacketCodec.h"
#include "data/transport/PacketTransport.h"

namespace orvel::data {

QCoro::Task<> enqueueSignal(PacketTransport& transport, QString conversationId, nlohmann::ordered_json signal) {
    if (!transport.isAvailable()) co_return;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["signal"] = std::move(signal);
    OutboundEnvelope envelope;
    envelope.clientMsgId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    envelope.conversationId = std::move(conversationId);
    // Invalid UTF-8 in a string is replaced with U+FFFD, where the default handler would throw;
    // the indent of -1 keeps the JSON compact.
    envelope.packet = PacketCodec().encodePacket(
        QString::fromStdString(payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    envelope.priority = QStringLiteral("normal");
    co_await transport.send(std::move(envelope));
}

}  // namespace orvel::data
