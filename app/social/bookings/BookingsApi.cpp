/*
 * Posts to the catalog and bookings services for the booking flow: one call finds the venues
 * matching a name, another sends the booking. Both go through BookingsApi, which picks the client
 * and keeps the keys of unanswered bookings in memory. The calls are coroutines that take their
 * arguments by value, since references could dangle once they suspend. createBooking does not
 * touch the remembered keys, so its caller has to look up, remember and forget them around the
 * call.
 */
#include "social/bookings/BookingsApi.h"

#include <algorithm>

#include "data/net/ApiClient.h"
#include "data/net/NetProviders.h"
#include "social/catalog/CatalogProviders.h"

namespace orvel::social {

using data::ApiClient;
using data::bookingsApiClientProvider;
using data::HttpHeaders;
using data::Json;

namespace {

// A value that is not text is shown as its JSON, so the number 12 becomes "12".
QString textOf(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

}  // namespace

BookingsApi::BookingsApi(std::shared_ptr<ApiClient> catalog, std::shared_ptr<ApiClient> bookings)
    : catalog_(std::move(catalog)), bookings_(std::move(bookings)) {}

QCoro::Task<Json> BookingsApi::postCatalog(QString path, Json body, HttpHeaders headers) {
    // The coroutine's own reference keeps the client alive across the wait, even if this object is
    // destroyed meanwhile; no member is used after that point.
    std::shared_ptr<ApiClient> client = catalog_;
    QCoro::Task<Json> request = client->apiPost(path, std::move(body), std::move(headers));
    co_return co_await std::move(request);
}

QCoro::Task<Json> BookingsApi::postBookings(QString path, Json body, HttpHeaders headers) {
    // Held locally for the same reason as in postCatalog.
    std::shared_ptr<ApiClient> client = bookings_;
    QCoro::Task<Json> request = client->apiPost(path, std::move(body), std::move(headers));
    co_return co_await std::move(request);
}

std::optional<QString> BookingsApi::unansweredKey(const QString& fingerprint) const {
    auto it = unanswered_.constFind(fingerprint);
    if (it == unanswered_.cend()) return std::nullopt;
    return *it;
}

void BookingsApi::rememberUnanswered(const QString& fingerprint, const QString& key) {
    // Replaces an earlier key for the same fingerprint, so only the latest one is kept.
    unanswered_.insert(fingerprint, key);
}

void BookingsApi::forgetUnanswered(const QString& fingerprint) { unanswered_.remove(fingerprint); }

QCoro::Task<std::vector<VenueMatch>> resolveVenue(std::shared_ptr<BookingsApi> api, QString name,
                                                  std::optional<QString> addressHint) {
    Json body{{"name", name.toStdString()}};
    if (addressHint) body["address_hint"] = addressHint->toStdString();
    QCoro::Task<Json> post = api->postCatalog(QStringLiteral("/catalog/v1/venues/resolve"), std::move(body));
    const Json reply = co_await std::move(post);
    std::vector<VenueMatch> matches;
    // A reply of an unexpected shape counts as no matches rather than an error; a failed post
    // still throws through the await.
    if (!reply.is_object()) co_return matches;
    if (auto list = reply.find("matches"); list != reply.end() && list->is_array()) {
        for (const Json& m : *list) {
            if (!m.is_object()) continue;
            auto id = m.find("venue_id");
            // Without a text id the venue could not be booked, so the entry is skipped and the
            // others are kept.
            if (id == m.end() || !id->is_string()) continue;
            // Starts with the name that was asked for, which stays if the catalog sends none.
            VenueMatch match{QString::fromStdString(id->get<std::string>()), name, QString()};
            if (auto n = m.find("name"); n != m.end()) match.name = textOf(*n);
            if (auto a = m.find("address"); a != m.end()) match.address = textOf(*a);
            matches.push_back(std::move(match));
        }
    }
    if (auto s = reply.find("suggested_venue_id"); s != reply.end() && s->is_string()) {
        const QString suggested = QString::fromStdString(s->get<std::string>());
        // Only the suggested venue moves and the rest keep the catalog's order: a, b, c with c
        // suggested becomes c, a, b. A suggestion that is not among the matches changes nothing.
        std::stable_sort(matches.begin(), matches.end(), [&](const VenueMatch& a, const VenueMatch& b) {
            return a.venueId == suggested && b.venueId != suggested;
        });
    }
    co_return matches;
}

QCoro::Task<> createBooking(std::shared_ptr<BookingsApi> api, BookingRequest request, QString key,
                            BookingContact contact, QString venueId, bool allowDuplicate) {
    Json body = Json::object();
    body["venue_id"] = venueId.toStdString();
    body["starts_at"] = bookingStartsAt(request.start).toStdString();
    body["guests"] = request.guests;
    if (request.comment) body["comment"] = request.comment->toStdString();
    body["contact"] = Json{{"name", contact.name.toStdString()}, {"phone", contact.phone.toStdString()}};
    body["consent_share_contact"] = true;
    body["source"] = "text";
    // Sent only when true; otherwise the field is left out of the body.
    if (allowDuplicate) body["allow_duplicate"] = true;
    // A repeat of the same booking must pass the same key here, or the service cannot tell it from
    // a new one.
    HttpHeaders headers{{QByteArray("Idempotency-Key"), key.toUtf8()}};
    QCoro::Task<Json> post =
        api->postBookings(QStringLiteral("/bookings/v1/bookings"), std::move(body), std::move(headers));
    // The reply is dropped, but waiting for it lets a failed post reach the caller as an
    // exception.
    co_await std::move(post);
}

const Provider<std::shared_ptr<BookingsApi>> bookingsApiProvider(
    QStringLiteral("bookingsApiProvider"), [](Ref& ref) -> std::shared_ptr<BookingsApi> {
        std::shared_ptr<ApiClient> bookings = ref.watch(bookingsApiClientProvider);
        std::shared_ptr<ApiClient> catalog = ref.watch(catalogApiClientProvider);
        // Tested after both watches, so the catalog client is watched even when the bookings one
        // is missing.
        if (!bookings || !catalog) return nullptr;
        // A newly made object starts with no remembered keys; they do not carry over from the
        // previous one.
        return std::make_shared<BookingsApi>(std::move(catalog), std::move(bookings));
    });

}  // namespace orvel::social
