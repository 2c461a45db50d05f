/*
 * Reads the service's group-call object into a GroupCallState, starting from the struct's defaults
 * and overwriting what the reply supplies. Missing or null members keep those defaults, while some
 * members are checked for their type without being stored.
 */
#include "calls/api/GroupCallState.h"

#include <cmath>

#include "calls/wire/CallJson.h"
#include "calls/wire/CallWireErrors.h"

namespace orvel::calls {

using calljson::Json;

namespace {
constexpr int kMaxLimit = 10000;
bool absent(const Json& map, const char* key) { return !map.contains(key) || map.at(key).is_null(); }
void stringOrNull(const Json& map, const char* key) { calljson::optionalString(map, key); }
void boolOrNull(const Json& map, const char* key) { calljson::optionalBool(map, key, false); }
}  // namespace

GroupCallState parseGroupCallState(const Json& map) {
    calljson::requireObject(map, "group call");
    GroupCallState state;
    state.active = calljson::optionalBool(map, "active", false);
    if (!absent(map, "call")) state.call = parseCallRecord(map.at("call"));
    if (!absent(map, "participants")) {
        const Json& list = map.at("participants");
        if (!list.is_array()) throw CallTypeError(QStringLiteral("\"participants\" must be a list"));
        for (const Json& item : list) {
            calljson::requireObject(item, "participant");
            GroupCallMember member;
            member.userId = calljson::requiredString(item, "user_id");
            member.microphoneOn = calljson::optionalBool(item, "mic", false);
            // The value is not kept; the call is made for its type check alone, as with "my_role"
            // and "can_start" below.
            boolOrNull(item, "camera");
            state.participants.push_back(std::move(member));
        }
    }
    if (!absent(map, "limit")) {
        if (!map.at("limit").is_number()) throw CallTypeError(QStringLiteral("\"limit\" must be a number"));
        const double limit = std::trunc(map.at("limit").get<double>());
        // The comparison is done on the double because converting one outside int's range is
        // undefined. So 12.9 becomes 12, -3 becomes 0 and 1e9 becomes 10000.
        state.limit = limit <= 0 ? 0 : limit >= kMaxLimit ? kMaxLimit : int(limit);
    }
    stringOrNull(map, "my_role");
    boolOrNull(map, "can_start");
    state.canModerate = calljson::optionalBool(map, "can_moderate", false);
    // Unlike "participants", a "policy" of the wrong type is passed over and the default stays.
    if (map.contains("policy") && map.at("policy").is_object())
        state.startPolicy = calljson::optionalString(map.at("policy"), "start").value_or(QStringLiteral("all"));
    return state;
}

}  // namespace orvel::calls
