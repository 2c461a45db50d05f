/*
 * Answers the calls requests from an in-memory map of records, which the create route fills and
 * the other routes look up by the id in the path. The user is worked out first, and an empty one
 * gets 401 before anything is read or changed. Records hold no room credentials: ticketFor() adds
 * them to a copy for the user who asks. It calls passes, which must be set before the first create
 * or join. The handlers capture this, so the object must stay in place while the server can call
 * them.
 */
#include "support/CallsService.h"

namespace orvel::test {

namespace {

using Json = CallsService::Json;

TestResponse notFound() { return TestResponse::json(404, Json{{"error", "not_found"}}); }
TestResponse unauthorized() { return TestResponse::json(401, Json{{"error", "unauthorized"}}); }

// "Bearer tok-anna" gives "anna", and an empty header gives the empty user that the routes refuse.
QString bearerUser(const RecordedRequest& r) {
    return QString::fromUtf8(r.header("authorization")).remove(QStringLiteral("Bearer tok-"));
}

}  // namespace

CallsService::CallsService(TestHttpsServer& http, CallerOf callerOf)
    : userOf(callerOf ? std::move(callerOf) : CallerOf(bearerUser)) {
    http.route("POST", "/calls/v1/calls", [this](const RecordedRequest& r) {
        const QString user = userOf(r);
        if (user.isEmpty()) return unauthorized();
        const Json body = r.json();
        // get<std::string>() below throws on another JSON type, so the type is checked here.
        if (!body.contains("conversation_id") || !body["conversation_id"].is_string())
            return TestResponse::json(400, Json{{"error", "bad_request"}});
        const QString conversation = QString::fromStdString(body["conversation_id"].get<std::string>());
        ++made;
        // Padded to four digits: the first call is "ca11-0001" in "room-1".
        lastId = QStringLiteral("ca11-%1").arg(made, 4, 10, QLatin1Char('0'));
        Json record = {{"call_id", lastId.toStdString()},    {"room", "room-" + std::to_string(made)},
                       {"kind", body.value("kind", Json())}, {"conversation_id", conversation.toStdString()},
                       {"created_by", user.toStdString()},   {"members", Json::array()}};
        // Drops a three-character prefix and splits the rest, so "dm:anna:boris" gives the members
        // "anna" and "boris".
        for (const QString& id : conversation.mid(3).split(QLatin1Char(':')))
            record["members"].push_back(id.toStdString());
        records[lastId] = record;
        Json ticket = ticketFor(record, user);
        // Set on the creator's ticket only, after the record was stored, so neither a join nor a
        // read returns it.
        if (calleeSecretary) ticket["secretary"] = *calleeSecretary;
        return TestResponse::json(200, ticket);
    });
    // GET .../<id>, POST .../<id>/join and .../<id>/end
    http.route("GET", "/calls/v1/calls/*", [this](const RecordedRequest& r) {
        if (userOf(r).isEmpty()) return unauthorized();
        // The path starts with a slash, so part 0 is empty and the id is part 4; value() gives an
        // empty id, not a failed index, when the path is shorter.
        const auto found = records.find(QString::fromUtf8(r.path.split('/').value(4)));
        if (found == records.end()) return notFound();
        return TestResponse::json(200, found->second);
    });
    http.route("POST", "/calls/v1/calls/*", [this](const RecordedRequest& r) {
        const QString user = userOf(r);
        if (user.isEmpty()) return unauthorized();
        const QList<QByteArray> parts = r.path.split('/');
        const auto found = records.find(QString::fromUtf8(parts.value(4)));
        if (found == records.end()) return notFound();
        if (parts.value(5) == "join") return TestResponse::json(200, ticketFor(found->second, user));
        if (parts.value(5) != "end") return notFound();
        // Ending the same call again counts again and adds its user again.
        ++ends;
        found->second["ended"] = true;
        endedBy << user;
        return TestResponse::json(200, Json::object());
    });
}

// Takes the ticket by value, which keeps one user's token out of the stored record.
Json CallsService::ticketFor(Json ticket, const QString& user) const {
    const RoomPass pass = passes(QString::fromStdString(ticket["room"].get<std::string>()), user);
    ticket["livekit_url"] = pass.url.toStdString();
    ticket["token"] = pass.token.toStdString();
    ticket["identity"] = user.toStdString();
    return ticket;
}

}  // namespace orvel::test
