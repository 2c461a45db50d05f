/*
 * Turns the bookings service's list reply into display rows and the ids that may still be
 * cancelled, and builds the path for cancelling one. The list reader checks the reply's shape and
 * throws on a broken one, while the item parser it calls for each entry is lenient and falls back
 * to empty texts or one guest. Days and times are shown in the zone of the caller's `now`.
 */
#include "social/bookings/BookingRows.h"

#include <QTimeZone>
#include <QUrl>
#include <cmath>

#include "core/text/AppStrings.h"
#include "core/text/Formatters.h"
#include "data/net/SafeId.h"
#include "social/bookings/BookingTexts.h"

namespace orvel::social {
namespace {

namespace b = booking_texts;

// A missing key or a value that is not text gives an empty string, so callers need no separate
// check.
QString nonEmptyText(const data::Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

TextPair statusTitle(const QString& status) {
    if (status == QLatin1String("requested") || status == QLatin1String("alt_proposed")) return b::statusRequested;
    if (status == QLatin1String("confirmed") || status == QLatin1String("visited")) return b::statusConfirmed;
    if (status == QLatin1String("declined") || status == QLatin1String("no_answer")) return b::statusDeclined;
    if (status == QLatin1String("cancelled_user") || status == QLatin1String("cancelled_rest"))
        return b::statusCancelled;
    // Reached by "no_show" and by statuses not listed above.
    return b::statusOther;
}

}  // namespace

// An unlisted status counts as not final, so activeBookingsFromJson offers its booking for
// cancelling. "visited" is final although its row is also marked confirmed.
bool isFinalBookingStatus(const QString& status) {
    static const QStringList finals{QStringLiteral("cancelled_user"), QStringLiteral("cancelled_rest"),
                                    QStringLiteral("declined"),       QStringLiteral("no_answer"),
                                    QStringLiteral("visited"),        QStringLiteral("no_show")};
    return finals.contains(status);
}

BookingRow parseBookingItem(const data::Json& item, const QDateTime& now) {
    BookingRow row;
    row.id = nonEmptyText(item, "id");
    const QString status = nonEmptyText(item, "status");
    row.statusTitle = uiText(statusTitle(status));
    row.confirmed = status == QLatin1String("confirmed") || status == QLatin1String("visited");

    QStringList venue;
    if (auto v = item.find("venue"); v != item.end() && v->is_object()) {
        for (const char* key : {"name", "address"})
            if (const QString part = nonEmptyText(*v, key); !part.isEmpty()) venue << part;
    }
    row.venueText = venue.join(QStringLiteral(", "));

    const QString startsAt = nonEmptyText(item, "starts_at");
    const QDateTime start = QDateTime::fromString(startsAt, Qt::ISODateWithMs);
    if (start.isValid()) {
        // Converted before formatting because the zone can change the day: 22:30 UTC is 01:30 the
        // next day at UTC+3.
        const QDateTime local = start.toTimeZone(now.timeZone());
        row.dayText = formatDayHeader(local, now);
        row.timeText = formatClockTime(local);
    }

    qint64 guests = 1;
    if (auto g = item.find("guests"); g != item.end() && g->is_number()) {
        const double n = std::trunc(g->get<double>());
        // Casting an infinite or oversized double to an integer is undefined, so such counts keep
        // the default of 1; 2.9 has already been cut to 2.
        if (std::isfinite(n) && std::fabs(n) < 1e6) guests = qint64(n);
    }
    row.guestsText = AppStrings::current().guestCount(guests);
    return row;
}

ActiveBookings activeBookingsFromJson(const data::Json& body, const QDateTime& now) {
    ActiveBookings out;
    if (!body.is_object()) throw BookingFormatError("bookings: the reply is not an object");
    auto items = body.find("items");
    // A missing or null list means no bookings, while any other value that is not a list is an
    // error.
    if (items == body.end() || items->is_null()) return out;
    if (!items->is_array()) throw BookingFormatError("bookings: items is not a list");
    for (const data::Json& item : *items) {
        if (!item.is_object()) throw BookingFormatError("bookings: an item is not an object");
        auto id = item.find("id");
        // One bad item fails the whole reply; no partial list is returned.
        if (id == item.end() || !id->is_string()) throw BookingFormatError("bookings: an item without an id");
        BookingRow row = parseBookingItem(item, now);
        // Must come before the row is moved into the list, since the move may leave its id empty.
        if (!isFinalBookingStatus(nonEmptyText(item, "status"))) out.cancellable << row.id;
        out.rows.push_back(std::move(row));
    }
    return out;
}

QString bookingCancelPath(const QString& id) {
    // Checked before the id enters the path; the encoded result is plain ASCII, so the Latin-1
    // conversion loses nothing.
    if (!data::isSafeId(id)) throw std::invalid_argument("booking id is not a safe path segment");
    return QStringLiteral("/bookings/v1/bookings/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
           QStringLiteral("/cancel");
}

}  // namespace orvel::social
