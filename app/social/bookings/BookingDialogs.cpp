/*
 * Lets a coroutine wait for an answer the user gives in a dialog. Opening a dialog stores its data
 * with a completer and emits changed; the view then reads the data and calls pick, book or
 * dismiss, which completes the answer and resumes the waiting booking flow. There is one slot for
 * the venue question and one for the consent, and hosts are counted so that open questions are
 * dismissed when the last one leaves. bookingFlowFor ties these dialogs, the yes/no dialog, the
 * clock and the profile into the flow the assistant calls.
 */
#include "social/bookings/BookingDialogs.h"

#include <QPointer>

#include "account/session/ProfileProviders.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"
#include "social/bookings/BookingTexts.h"

namespace orvel::social {

namespace b = booking_texts;

// Answers whatever is still open with none, as a waiting coroutine would otherwise never resume.
BookingDialogs::~BookingDialogs() {
    if (venue_) venue_->answer.complete(std::nullopt);
    if (consent_) consent_->answer.complete(std::nullopt);
}

QCoro::Task<std::optional<VenueMatch>> BookingDialogs::chooseVenue(std::vector<VenueMatch> matches) {
    // A question still open is answered with none first, so its waiter is not lost when the slot
    // is overwritten.
    dismissVenue();
    if (matches.size() > size_t(kMaxVenueOptions)) matches.resize(kMaxVenueOptions);
    // The copy stored in the slot and this one share a single answer, so completing the stored
    // copy resumes the wait below, even after the slot has been cleared.
    data::Completer<std::optional<VenueMatch>> answer;
    venue_ = VenueAsk{std::move(matches), answer};
    emit changed();
    QCoro::Task<std::optional<VenueMatch>> waiting = answer.future();
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<BookingContact>> BookingDialogs::confirmContact(BookingConsent consent) {
    dismissConsent();
    data::Completer<std::optional<BookingContact>> answer;
    consent_ = ConsentAsk{std::move(consent), answer};
    emit changed();
    QCoro::Task<std::optional<BookingContact>> waiting = answer.future();
    co_return co_await std::move(waiting);
}

// Order matters: the position of an option here is the index pickVenue expects.
QVariantList BookingDialogs::venueOptions() const {
    QVariantList out;
    if (!venue_) return out;
    for (const VenueMatch& m : venue_->matches)
        out.append(QVariantMap{{QStringLiteral("id"), m.venueId},
                               {QStringLiteral("text"), m.name + QLatin1Char('\n') + m.address}});
    return out;
}

QVariantMap BookingDialogs::texts() const {
    return {{QStringLiteral("whichVenue"), uiText(b::whichVenue)},
            {QStringLiteral("name"), uiText(b::name)},
            {QStringLiteral("phone"), uiText(b::phone)},
            {QStringLiteral("note"), uiText(b::shareNote)},
            {QStringLiteral("no"), uiText(b::no)},
            {QStringLiteral("book"), uiText(b::book)}};
}

void BookingDialogs::attachHost() {
    // Only the first host changes the shown state; further hosts just raise the count.
    if (++hosts_ == 1) emit shownChanged();
}

void BookingDialogs::detachHost() {
    // An unmatched detach is ignored, so the count cannot drop below zero.
    if (hosts_ == 0) return;
    if (--hosts_ > 0) return;
    // Nothing is left to draw the open dialogs.
    dismissVenue();
    dismissConsent();
    emit shownChanged();
}

void BookingDialogs::pickVenue(int index) {
    // A late or repeated tap finds no open question, or an index outside the shortened list, and
    // does nothing.
    if (!venue_ || index < 0 || size_t(index) >= venue_->matches.size()) return;
    // The question is moved out before the slot is cleared, because the chosen venue is still
    // needed for the answer.
    VenueAsk ask = std::move(*venue_);
    venue_.reset();
    emit changed();
    ask.answer.complete(ask.matches[size_t(index)]);
}

void BookingDialogs::dismissVenue() {
    if (!venue_) return;
    data::Completer<std::optional<VenueMatch>> answer = venue_->answer;
    // Cleared before the answer is completed, so that a resumed waiter may open another venue
    // question without this call wiping it.
    venue_.reset();
    emit changed();
    answer.complete(std::nullopt);
}

bool BookingDialogs::contactIsValid(const QString& name, const QString& phone) const {
    return bookingContactIsValid(name, phone);
}

void BookingDialogs::book(const QString& name, const QString& phone) {
    // Validated here as well as through contactIsValid, so an invalid contact leaves the dialog
    // open whatever the view allows.
    if (!consent_ || !bookingContactIsValid(name, phone)) return;
    data::Completer<std::optional<BookingContact>> answer = consent_->answer;
    consent_.reset();
    emit changed();
    // The flow receives the trimmed texts, which also go into the fingerprint, so stray outer
    // spaces do not make a repeat look like a new booking.
    answer.complete(BookingContact{name.trimmed(), phone.trimmed()});
}

void BookingDialogs::dismissConsent() {
    if (!consent_) return;
    data::Completer<std::optional<BookingContact>> answer = consent_->answer;
    consent_.reset();
    emit changed();
    answer.complete(std::nullopt);
}

const Provider<std::shared_ptr<BookingDialogs>> bookingDialogsProvider(QStringLiteral("bookingDialogsProvider"),
                                                                       [](Ref&) {
                                                                           return std::make_shared<BookingDialogs>();
                                                                       });

// The returned flow holds the container by plain pointer, so the container must outlive the flow
// and its running bookings. The API is held by shared pointer.
assistant::BookingFlow bookingFlowFor(ProviderContainer& container, std::shared_ptr<BookingsApi> api) {
    ProviderContainer* c = &container;
    return [c, api](data::Json intent, std::optional<QString> question) -> QCoro::Task<QString> {
        std::shared_ptr<BookingDialogs> dialogs = c->read(bookingDialogsProvider);
        std::shared_ptr<assistant::ConfirmDialogs> confirm = c->read(assistant::confirmDialogsProvider);
        const std::function<QDateTime()> clock = c->read(clockProvider);
        BookingScreen screen;
        // Each callback owns a share of the dialogs, which keeps them alive for as long as the
        // booking runs.
        screen.stillShown = [dialogs] { return dialogs->shown(); };
        screen.chooseVenue = [dialogs](std::vector<VenueMatch> m) { return dialogs->chooseVenue(std::move(m)); };
        screen.confirmContact = [dialogs](BookingConsent k) { return dialogs->confirmContact(std::move(k)); };
        screen.confirmYesNo = [confirm](QString q) { return confirm->confirmYesNo(std::move(q)); };
        screen.now = clock;
        // Read when the consent dialog is about to open, not when the flow starts, so a profile
        // changed in between is used.
        screen.profileName = [c] { return c->read(account::selfSummaryProvider).name; };
        screen.profilePhone = [c] { return c->read(account::selfSummaryProvider).phone; };
        return bookViaAssistant(std::move(screen), api, std::move(intent), std::move(question));
    };
}

}  // namespace orvel::social
