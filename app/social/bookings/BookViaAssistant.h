#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "assistant/requests/ConfirmDialogs.h"
#include "data/net/ApiBody.h"
#include "social/bookings/BookingsApi.h"

namespace orvel::social {

// What the consent dialog is opened with.
struct BookingConsent {
    QString question;
    VenueMatch venue;
    QString name;   // initial text of the name field
    QString phone;  // initial text of the phone field
};

// The assistant screen as the booking flow uses it: its dialogs, whether it is still shown, and the
// clock and own profile it reads.
struct BookingScreen {
    std::function<bool()> stillShown;
    // The chosen venue among the first three, or none when dismissed.
    std::function<QCoro::Task<std::optional<VenueMatch>>(std::vector<VenueMatch> matches)> chooseVenue;
    // The name and phone the user agreed to share, or none.
    std::function<QCoro::Task<std::optional<BookingContact>>(BookingConsent consent)> confirmContact;
    assistant::ConfirmYesNo confirmYesNo;
    std::function<QDateTime()> now;
    std::function<QString()> profileName;
    std::function<QString()> profilePhone;
};

// Books the table of a "booking.create" intent and returns the one line to show. Fails only with the
// failures of the venue lookup and with failures that are not ApiExceptions.
QCoro::Task<QString> bookViaAssistant(BookingScreen screen, std::shared_ptr<BookingsApi> api, data::Json intent,
                                      std::optional<QString> question);

}  // namespace orvel::social
