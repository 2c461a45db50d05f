#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "support/TestBackendHttp.h"

namespace orvel::test {

// The venue resolution of the catalog service and the bookings service of the test backend. A
// booking is refused with "booking.duplicate_day" when the same venue already has an active booking
// on the same UTC day, unless it allows duplicates; a key that was seen before answers the booking it
// made. Every route wants a bearer token.
class TestBookingService {
public:
    struct Venue {
        QString id;
        QString name;
        QString address;
    };
    struct Booking {
        QString id;
        QString venueId;
        QString startsAt;
        int guests = 0;
        QString status;
        QString key;
        TestJson contact;
    };

    explicit TestBookingService(TestHttpsServer& http);

    // Venues answered for a resolved name (compared case-insensitively), the suggested id among them.
    void addVenue(const QString& lookupName, Venue venue);
    void suggest(const QString& venueId) { suggested_ = venueId; }
    // The next booking post fails with this status and code, once.
    void failNextBooking(int status, QString code) { nextFailure_ = {status, std::move(code)}; }
    // The next booking is made, but its reply waits until the server releases held replies.
    void holdNextReply() { holdNext_ = true; }

    const QList<Booking>& bookings() const { return bookings_; }

private:
    TestResponse resolve(const RecordedRequest& request);
    TestResponse create(const RecordedRequest& request);
    TestResponse list(const RecordedRequest& request);
    TestResponse cancel(const RecordedRequest& request);
    TestJson bookingJson(const Booking& booking) const;

    QList<std::pair<QString, Venue>> venues_;
    QString suggested_;
    QList<Booking> bookings_;
    std::optional<std::pair<int, QString>> nextFailure_;
    bool holdNext_ = false;
    int nextId_ = 1;
};

}  // namespace orvel::test
