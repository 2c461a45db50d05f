#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <stdexcept>
#include <vector>

#include "data/net/ApiBody.h"

namespace orvel::social {

// A bookings list reply that breaks the reading rules.
class BookingFormatError : public std::runtime_error {
public:
    explicit BookingFormatError(const char* what) : std::runtime_error(what) {}
};

// What one row of the bookings screen shows.
struct BookingRow {
    QString timeText;
    bool confirmed = false;
    QString guestsText;
    QString id;
    QString venueText;
    QString statusTitle;
    QString dayText;
    friend bool operator==(const BookingRow&, const BookingRow&) = default;
};

// Statuses after which nothing can be cancelled.
bool isFinalBookingStatus(const QString& status);

// One booking item of the service as a row, its day and time relative to `now` (whose zone it is
// shown in).
BookingRow parseBookingItem(const data::Json& item, const QDateTime& now);

struct ActiveBookings {
    std::vector<BookingRow> rows;
    QStringList cancellable;
};
// The reply of the active bookings list; throws BookingFormatError for an item that is not an object
// or has no text id.
ActiveBookings activeBookingsFromJson(const data::Json& body, const QDateTime& now);

// "/bookings/v1/bookings/<id>/cancel" with the id as one encoded segment; std::invalid_argument for an
// id that is not a safe id.
QString bookingCancelPath(const QString& id);

}  // namespace orvel::social
