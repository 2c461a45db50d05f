/*
 * Builds the call record and the ticket from the service's reply. The reply is flat:
 * parseCallTicket() hands the same map to parseCallRecord() and then reads the room's address and
 * token beside the call's own members.
 */
#include "calls/wire/CallTicket.h"

#include "calls/wire/CallJson.h"

namespace orvel::calls {

using calljson::Json;

CallRecord parseCallRecord(const Json& map) {
    calljson::requireObject(map, "call");
    CallRecord record;
    record.callId = calljson::requiredString(map, "call_id");
    // The value is dropped, but the call still makes a reply without a text "room" fail.
    calljson::requiredString(map, "room");
    record.kind = parseCallKind(calljson::requiredString(map, "kind"));
    record.conversationId = calljson::requiredString(map, "conversation_id");
    record.createdBy = calljson::requiredString(map, "created_by");
    record.members = calljson::optionalStringList(map, "members");
    record.ended = calljson::optionalBool(map, "ended", false);
    // Only a missing or null mode becomes "ring"; any other text is kept unchanged.
    record.mode = calljson::optionalString(map, "mode").value_or(QStringLiteral("ring"));
    return record;
}

CallTicket parseCallTicket(const Json& map) {
    CallTicket ticket;
    ticket.call = parseCallRecord(map);
    ticket.livekitUrl = calljson::requiredString(map, "livekit_url");
    ticket.token = calljson::requiredString(map, "token");
    calljson::requiredString(map, "identity");
    if (map.contains("secretary") && map.at("secretary").is_object())
        ticket.secretary = parseSecretarySettings(map.at("secretary"));
    return ticket;
}

}  // namespace orvel::calls
