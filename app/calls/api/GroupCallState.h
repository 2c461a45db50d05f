#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "calls/wire/CallTicket.h"

namespace orvel::calls {

struct GroupCallMember {
    QString userId;
    bool microphoneOn = false;
    friend bool operator==(const GroupCallMember&, const GroupCallMember&) = default;
};

// A group's call as the calls service reports it.
struct GroupCallState {
    bool active = false;
    std::optional<CallRecord> call;
    std::vector<GroupCallMember> participants;
    int limit = 50;
    bool canModerate = false;
    QString startPolicy = QStringLiteral("all");  // "admins" or "all"
    friend bool operator==(const GroupCallState&, const GroupCallState&) = default;
};

// Mistyped members throw CallTypeError; "limit" is held to 0…10000 before it becomes an integer.
GroupCallState parseGroupCallState(const nlohmann::ordered_json& map);

}  // namespace orvel::calls
