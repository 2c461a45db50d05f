#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "data/net/ApiBody.h"

namespace orvel::social {

inline constexpr int kMaxBookingGuests = 50;

// A table booking read from an assistant intent; lives for one run of the booking flow.
struct BookingRequest {
    QString venueName;  // trimmed, never empty
    std::optional<QString> addressHint;
    QDateTime start;  // whole minutes, in the zone of the clock it was resolved against
    int guests = 1;   // 1..50
    std::optional<QString> comment;
};

// The request of a "booking.create" intent at `now`; none when the restaurant, the time or the guests
// are missing or out of range, and also when the date or time slot is not a text.
std::optional<BookingRequest> bookingRequestFromIntent(const data::Json& intent, const QDateTime& now);

// The start named by a date word ("today", "tomorrow", "weekday:mon".."weekday:sun" or an ISO date) and
// an "HH:MM" time; none when either cannot be read.
std::optional<QDateTime> resolveBookingTime(const std::optional<QString>& date, const std::optional<QString>& time,
                                            const QDateTime& now);

// `starts_at` on the wire: UTC with milliseconds, "YYYY-MM-DDTHH:MM:SS.mmmZ".
QString bookingStartsAt(const QDateTime& start);

// A name that is not blank and a phone of at least 10 digits.
bool bookingContactIsValid(const QString& name, const QString& phone);

// The user text of a bookings service error code, in the current language.
QString bookingErrorText(const QString& code);

}  // namespace orvel::social
