#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/TestBackendHttp.h"

namespace orvel::test {

// The room a ticket names and the token that lets `user` into `room`.
struct RoomPass {
    QString url;
    QString token;
};
using RoomPasses = std::function<RoomPass(const QString& room, const QString& user)>;
// The user a request comes from, empty when it has no valid token.
using CallerOf = std::function<QString(const RecordedRequest&)>;

// The calls service on the test backend: every call a new id and room, members from the
// conversation, tickets for the rooms `passes` gives; a call stays readable (ended) after its end.
struct CallsService {
    using Json = nlohmann::ordered_json;

    // By default a request's user is its bearer token without the "tok-" in front.
    explicit CallsService(TestHttpsServer& http, CallerOf callerOf = {});

    Json ticketFor(Json ticket, const QString& user) const;

    CallerOf userOf;
    RoomPasses passes;
    std::map<QString, Json> records;
    int made = 0;
    QString lastId;
    std::optional<Json> calleeSecretary;
    int ends = 0;
    QStringList endedBy;
};

}  // namespace orvel::test
