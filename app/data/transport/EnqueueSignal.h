#pragma once

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

namespace orvel::data {

class PacketTransport;

// Sends a call signal or receptionist card at once, not through the outbox: nothing happens while the
// transport is unavailable; otherwise the packet of {"signal": signal} goes out under a new message id
// and a failure of the send reaches the caller.
QCoro::Task<> enqueueSignal(PacketTransport& transport, QString conversationId, nlohmann::ordered_json signal);

}  // namespace orvel::data
