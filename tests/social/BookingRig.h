/*
 * Runs the assistant's booking flow against a local test backend without any user interface. A
 * test sets the scripted answers, calls book() with an intent, and then reads the returned text,
 * the recorded dialogs and the requests that reached the backend. The fields are built in order,
 * as the service needs the backend and the API needs the client, so their sequence matters.
 */
#pragma once

#include <QTimeZone>
#include <deque>
#include <memory>

#include "NetFixture.h"
#include "social/bookings/BookViaAssistant.h"
#include "support/TestBookingService.h"

namespace orvel::social::test {

// The booking flow's two services on the TLS test backend, and a booking screen whose dialogs answer
// from scripts and record what they were shown.
struct BookingRig {
    orvel::test::TestBackend backend;
    orvel::test::TestBookingService service{backend.http()};
    orvel::test::ClientKit kit;
    std::shared_ptr<data::ApiClient> client{kit.client(backend.httpsOrigin())};
    std::shared_ptr<BookingsApi> api{std::make_shared<BookingsApi>(client, client)};

    // Monday 2025-03-03 18:00 in a zone of UTC+3.
    QDateTime now{QDate(2025, 3, 3), QTime(18, 0), QTimeZone(3 * 3600)};
    // Read anew at each stillShown call, so a test can make the screen vanish during a flow.
    bool shown = true;
    QString profileName = QStringLiteral("Анна");
    QString profilePhone = QStringLiteral("+7 912 345-67-89");
    std::optional<int> venueChoice = 0;  // none: the picker is dismissed
    // Empty: the contact dialog returns nothing. The value is copied out, so it answers repeated
    // dialogs alike.
    std::optional<BookingContact> contact = BookingContact{QStringLiteral("Анна"), QStringLiteral("+7 912 345-67-89")};
    std::deque<bool> answers;  // yes/no answers, in order; "no" once they run out

    std::vector<std::vector<VenueMatch>> pickersShown;
    std::vector<BookingConsent> consentsShown;
    QStringList questionsAsked;

    // The callbacks hold a pointer to this rig, so the rig must stay in place and outlive the
    // screen.
    BookingScreen screen() {
        BookingScreen s;
        s.stillShown = [this] { return shown; };
        s.chooseVenue = [this](std::vector<VenueMatch> matches) -> QCoro::Task<std::optional<VenueMatch>> {
            pickersShown.push_back(matches);
            std::optional<VenueMatch> out;
            // A choice outside the list counts as dismissed: index 2 of two matches gives no
            // venue, and so does -1, which turns into a huge size_t.
            if (venueChoice && size_t(*venueChoice) < matches.size()) out = matches[size_t(*venueChoice)];
            co_return out;
        };
        s.confirmContact = [this](BookingConsent consent) -> QCoro::Task<std::optional<BookingContact>> {
            consentsShown.push_back(consent);
            std::optional<BookingContact> out = contact;
            co_return out;
        };
        s.confirmYesNo = [this](QString question) -> QCoro::Task<bool> {
            questionsAsked << question;
            bool yes = false;
            if (!answers.empty()) {
                yes = answers.front();
                answers.pop_front();
            }
            co_return yes;
        };
        s.now = [this] { return now; };
        s.profileName = [this] { return profileName; };
        s.profilePhone = [this] { return profilePhone; };
        return s;
    }

    // The default 19:30 lies after the rig's clock of 18:00, so "today" is still ahead. Guests is
    // a JSON value so that a test can also pass one that is not a number.
    static data::Json tableFor(const char* restaurant, const char* time = "19:30", data::Json guests = 4) {
        return data::Json{
            {"intent", "booking.create"},
            {"slots", {{"restaurant", restaurant}, {"date", "today"}, {"time", time}, {"guests", guests}}}};
    }

    // Waits for the flow to finish and returns its text, so the records are complete when the test
    // reads them.
    QString book(data::Json intent, std::optional<QString> question = std::nullopt) {
        return orvel::test::awaitTask(bookViaAssistant(screen(), api, std::move(intent), std::move(question)));
    }

    // Other methods on the same path are left out, so the size of the list is the number of
    // booking attempts sent.
    QList<orvel::test::RecordedRequest> bookingPosts() {
        QList<orvel::test::RecordedRequest> posts;
        for (const auto& r : backend.http().requestsTo("/bookings/v1/bookings"))
            if (r.method == "POST") posts.append(r);
        return posts;
    }
};

}  // namespace orvel::social::test
