/*
 * Turns a booking intent into a table booking and one line of text for the chat. It reads the
 * request, looks up the venue, lets the user choose among several, asks consent to share name and
 * phone, and then sends the booking. An idempotent retry rests on the key kept in the API object
 * for a booking whose reply was lost. After a same-day duplicate answer the user is asked once
 * more before a second send.
 */
#include "social/bookings/BookViaAssistant.h"

#include <QUuid>
#include <stdexcept>

#include "core/text/AppStrings.h"
#include "data/net/ApiException.h"
#include "social/bookings/BookingTexts.h"

namespace orvel::social {
namespace {

namespace b = booking_texts;

QString sentText(const VenueMatch& venue) { return uiText(b::sentBefore) + venue.name + uiText(b::sentAfter); }

// Status 0 stands for a request without a server reply, so there is no booking error code to
// translate and the general API text is used.
QString failureText(const data::ApiException& e) {
    return e.status() != 0 ? bookingErrorText(e.code()) : data::apiErrorText(e, AppStrings::current().localeName());
}

// Identifies a booking by everything the user would see as different, so only an identical repeat
// finds the old key. The + and - marks keep an empty comment apart from an absent one, and the
// separator keeps neighbouring fields from running together.
QString fingerprintOf(const BookingRequest& request, const BookingContact& contact, const VenueMatch& venue) {
    return QStringList{venue.venueId,
                       bookingStartsAt(request.start),
                       QString::number(request.guests),
                       request.comment ? QStringLiteral("+") + *request.comment : QStringLiteral("-"),
                       contact.name,
                       contact.phone}
        .join(QChar(0x1f));
}

}  // namespace

QCoro::Task<QString> bookViaAssistant(BookingScreen screen, std::shared_ptr<BookingsApi> api, data::Json intent,
                                      std::optional<QString> question) {
    const std::optional<BookingRequest> request = bookingRequestFromIntent(intent, screen.now());
    if (!request) co_return uiText(b::missingDetails);

    QCoro::Task<std::vector<VenueMatch>> lookup = resolveVenue(api, request->venueName, request->addressHint);
    const std::vector<VenueMatch> matches = co_await std::move(lookup);
    if (matches.empty()) co_return uiText(b::noVenueBefore) + request->venueName + uiText(b::noVenueAfter);
    // Checked again after the lookup, because the screen may have closed while it was awaited and
    // no dialog could then be drawn.
    if (!screen.stillShown()) co_return uiText(b::cancelled);

    std::optional<VenueMatch> venue;
    if (matches.size() == 1) {
        venue = matches.front();
    } else {
        QCoro::Task<std::optional<VenueMatch>> choice = screen.chooseVenue(matches);
        venue = co_await std::move(choice);
    }
    if (!venue || !screen.stillShown()) co_return uiText(b::cancelled);

    QString name = screen.profileName();
    // The placeholder for a profile without a name must not be offered as the guest's real name.
    if (name == uiText(b::unnamed)) name.clear();
    BookingConsent consent{question.value_or(uiText(b::shallIBook)), *venue, name, screen.profilePhone()};
    QCoro::Task<std::optional<BookingContact>> asking = screen.confirmContact(std::move(consent));
    const std::optional<BookingContact> contact = co_await std::move(asking);
    if (!contact) co_return uiText(b::cancelled);

    // A booking whose last reply was lost goes again under the key it was sent with.
    const QString fingerprint = fingerprintOf(*request, *contact, *venue);
    const QString key = api->unansweredKey(fingerprint).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    try {
        QCoro::Task<> first = createBooking(api, *request, key, *contact, venue->venueId);
        co_await std::move(first);
        api->forgetUnanswered(fingerprint);
        co_return sentText(*venue);
    } catch (const data::ApiException& e) {
        if (e.status() == 0) {
            // The booking may have reached the server, so the key is kept for the next attempt
            // with the same details.
            api->rememberUnanswered(fingerprint, key);
            co_return failureText(e);
        }
        // The server has answered, so a later attempt may start with a new key.
        api->forgetUnanswered(fingerprint);
        if (e.code() != QLatin1String("booking.duplicate_day")) co_return failureText(e);
    }

    if (!screen.stillShown()) throw std::runtime_error("the assistant screen is gone");
    QCoro::Task<bool> asked = screen.confirmYesNo(uiText(b::duplicateQuestion));
    if (!co_await std::move(asked)) co_return uiText(b::cancelled);
    try {
        QCoro::Task<> second =
            createBooking(api, *request, key + QStringLiteral(":dup"), *contact, venue->venueId, true);
        co_await std::move(second);
        co_return sentText(*venue);
    } catch (const data::ApiException& e) {
        // Stored without the suffix, since a repeat starts with the first send again and adds the
        // suffix itself.
        if (e.status() == 0) api->rememberUnanswered(fingerprint, key);
        co_return failureText(e);
    }
}

}  // namespace orvel::social
