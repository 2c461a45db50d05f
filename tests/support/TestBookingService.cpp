/*
 * Plays a booking backend in memory: it resolves venue names, creates bookings, lists them and
 * cancels them over routes registered on the test HTTPS server. Each handler first demands a
 * bearer token, then works on the shared lists of venues and bookings. Bookings are never removed;
 * cancelling only changes their status, which in turn decides whether they count as active and
 * block another booking for that day.
 */
#include "support/TestBookingService.h"

#include <QUrlQuery>

namespace orvel::test {
namespace {

// Any status that begins with "cancelled" counts, so variants such as "cancelled_user" need no
// entry of their own.
bool isFinal(const QString& status) { return status.startsWith(QLatin1String("cancelled")) || status == "declined"; }

}  // namespace

// The handlers keep a pointer to this object, so it has to live for as long as the server may call
// them. The wildcard route receives paths of the form <id>/cancel.
TestBookingService::TestBookingService(TestHttpsServer& http) {
    http.route("POST", "/catalog/v1/venues/resolve", [this](const RecordedRequest& r) { return resolve(r); });
    http.route("POST", "/bookings/v1/bookings", [this](const RecordedRequest& r) { return create(r); });
    http.route("GET", "/bookings/v1/bookings", [this](const RecordedRequest& r) { return list(r); });
    http.route("POST", "/bookings/v1/bookings/*", [this](const RecordedRequest& r) { return cancel(r); });
}

// The lookup name is stored in lower case to match resolve(), which lowers the requested name.
// Several venues may share one, and then all of them are returned.
void TestBookingService::addVenue(const QString& lookupName, Venue venue) {
    venues_.append({lookupName.toLower(), std::move(venue)});
}

TestResponse TestBookingService::resolve(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const TestJson body = request.json();
    const QString name = jsonText(body, "name").toLower();
    TestJson matches = TestJson::array();
    for (const auto& [lookup, venue] : venues_)
        if (lookup == name)
            matches.push_back({{"venue_id", venue.id.toStdString()},
                               {"name", venue.name.toStdString()},
                               {"address", venue.address.toStdString()}});
    TestJson reply{{"matches", matches}};
    // The suggestion is sent whenever one is set, even if nothing matched; a name without matches
    // still gets status 200 and an empty list.
    if (!suggested_.isEmpty()) reply["suggested_venue_id"] = suggested_.toStdString();
    return TestResponse::json(200, reply);
}

TestResponse TestBookingService::create(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    const QString key = QString::fromUtf8(request.header("idempotency-key"));
    if (key.isEmpty()) return TestResponse::apiError(400, "booking.no_key");
    // A repeated key gets the stored booking in its present state. This comes before the planned
    // failure, so a repeat neither fails nor uses that failure up.
    for (const Booking& b : bookings_)
        if (b.key == key) return TestResponse::json(201, bookingJson(b));
    if (nextFailure_) {
        // Copies the pair out, as the reset on the next line destroys the original. Nothing is
        // stored for the failed request, so a retry with the same key is treated as new.
        const auto [status, code] = *nextFailure_;
        nextFailure_.reset();
        return TestResponse::apiError(status, code);
    }
    const TestJson body = request.json();
    if (!body.is_object() || !body.value("consent_share_contact", false) || !body.contains("contact"))
        return TestResponse::apiError(400, "booking.bad_contact");
    Booking booking;
    booking.venueId = jsonText(body, "venue_id");
    booking.startsAt = jsonText(body, "starts_at");
    booking.guests = body.value("guests", 0);
    booking.contact = body["contact"];
    booking.key = key;
    const bool allowDuplicate = body.value("allow_duplicate", false);
    // The first ten characters of an ISO timestamp are its date, so 19:00 and 21:30 on one day at
    // one venue clash. The text is compared as sent, with no time zone conversion. Final bookings
    // do not block.
    for (const Booking& b : bookings_)
        if (!allowDuplicate && !isFinal(b.status) && b.venueId == booking.venueId &&
            b.startsAt.left(10) == booking.startsAt.left(10))
            return TestResponse::apiError(409, QStringLiteral("booking.duplicate_day"));
    booking.id = QStringLiteral("bk-%1").arg(nextId_++);
    booking.status = QStringLiteral("requested");
    bookings_.append(booking);
    TestResponse reply = TestResponse::json(201, bookingJson(booking));
    // The flag is used up only by a newly stored booking; repeats and errors have returned before
    // this. The booking already exists when the reply is handed over.
    reply.holdHead = std::exchange(holdNext_, false);
    return reply;
}

TestResponse TestBookingService::list(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    // Only the exact value "active" filters; any other value, or none, lists everything in order
    // of creation.
    const bool activeOnly = QUrlQuery(QString::fromLatin1(request.query)).queryItemValue("status") == "active";
    TestJson items = TestJson::array();
    for (const Booking& b : bookings_)
        if (!activeOnly || !isFinal(b.status)) items.push_back(bookingJson(b));
    return TestResponse::json(200, {{"items", items}});
}

TestResponse TestBookingService::cancel(const RecordedRequest& request) {
    if (!request.hasBearer()) return TestResponse::apiError(401, "unauthorized");
    // What follows the prefix is split at slashes: "bk-1/cancel" gives "bk-1" and "cancel". Any
    // other shape is answered with 404.
    const QList<QByteArray> parts = request.path.mid(int(qstrlen("/bookings/v1/bookings/"))).split('/');
    if (parts.size() != 2 || parts[1] != "cancel") return TestResponse::apiError(404, "not_found");
    for (Booking& b : bookings_) {
        if (b.id.toLatin1() != parts[0]) continue;
        // A second cancel of the same booking ends here with 409, since the first made its status
        // final.
        if (isFinal(b.status)) return TestResponse::apiError(409, "booking.not_cancellable");
        b.status = QStringLiteral("cancelled_user");
        return TestResponse::json(200, bookingJson(b));
    }
    return TestResponse::apiError(404, "booking.not_found");
}

// Venue details are looked up at answer time by id. An id that was never added gives an empty
// venue object; the contact and the key are not returned.
TestJson TestBookingService::bookingJson(const Booking& b) const {
    TestJson venue = TestJson::object();
    for (const auto& [lookup, v] : venues_)
        if (v.id == b.venueId) venue = {{"name", v.name.toStdString()}, {"address", v.address.toStdString()}};
    return {{"id", b.id.toStdString()},
            {"status", b.status.toStdString()},
            {"starts_at", b.startsAt.toStdString()},
            {"guests", b.guests},
            {"venue", venue}};
}

}  // namespace orvel::test
