#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/providers/Providers.h"
#include "data/net/ApiBody.h"
#include "data/net/HttpClient.h"
#include "social/bookings/BookingRequest.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::social {

struct VenueMatch {
    QString venueId;
    QString name;
    QString address;  // empty when the catalog sends none
    friend bool operator==(const VenueMatch&, const VenueMatch&) = default;
};

// The name and phone the user agreed to pass to the restaurant, both trimmed.
struct BookingContact {
    QString name;
    QString phone;
};

// The catalog and bookings services as the booking flow posts to them. Also remembers the
// idempotency key of a booking whose reply never came, so asking for the same booking again
// carries the same key and the service can tell it is a repeat.
class BookingsApi {
public:
    BookingsApi(std::shared_ptr<data::ApiClient> catalog, std::shared_ptr<data::ApiClient> bookings);

    QCoro::Task<data::Json> postCatalog(QString path, data::Json body, data::HttpHeaders headers = {});
    QCoro::Task<data::Json> postBookings(QString path, data::Json body, data::HttpHeaders headers = {});

    // The key a booking with this fingerprint was last sent under without an answer, if any.
    std::optional<QString> unansweredKey(const QString& fingerprint) const;
    void rememberUnanswered(const QString& fingerprint, const QString& key);
    void forgetUnanswered(const QString& fingerprint);

    const std::shared_ptr<data::ApiClient>& bookingsClient() const { return bookings_; }

private:
    std::shared_ptr<data::ApiClient> catalog_;
    std::shared_ptr<data::ApiClient> bookings_;
    QHash<QString, QString> unanswered_;
};

// The venues the catalog knows by that name, the suggested one first; possibly none.
QCoro::Task<std::vector<VenueMatch>> resolveVenue(std::shared_ptr<BookingsApi> api, QString name,
                                                  std::optional<QString> addressHint);

// Posts one booking under `key`; the reply is not read.
QCoro::Task<> createBooking(std::shared_ptr<BookingsApi> api, BookingRequest request, QString key,
                            BookingContact contact, QString venueId, bool allowDuplicate = false);

// Both services' clients, or none while either is missing (signed out, or no server).
extern const Provider<std::shared_ptr<BookingsApi>> bookingsApiProvider;

}  // namespace orvel::social
