#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

#include "assistant/requests/CardActions.h"
#include "core/providers/Providers.h"
#include "data/realtime/Completer.h"
#include "social/bookings/BookViaAssistant.h"

namespace orvel::social {

// The booking flow's dialogs over the assistant chat: the venue choice and the contact consent, one
// of each at most, drawn by the chat's booking layer, which also tells whether the chat is shown.
// Closing a dialog any other way than its buttons gives no result.
class BookingDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("read from the provider container")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool venueOpen READ venueOpen NOTIFY changed)
    Q_PROPERTY(QVariantList venueOptions READ venueOptions NOTIFY changed)
    Q_PROPERTY(bool consentOpen READ consentOpen NOTIFY changed)
    Q_PROPERTY(QString consentQuestion READ consentQuestion NOTIFY changed)
    Q_PROPERTY(QString consentVenue READ consentVenue NOTIFY changed)
    Q_PROPERTY(QString consentAddress READ consentAddress NOTIFY changed)
    Q_PROPERTY(QString initialName READ initialName NOTIFY changed)
    Q_PROPERTY(QString initialPhone READ initialPhone NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    static constexpr int kMaxVenueOptions = 3;

    using QObject::QObject;
    ~BookingDialogs() override;

    QCoro::Task<std::optional<VenueMatch>> chooseVenue(std::vector<VenueMatch> matches);
    QCoro::Task<std::optional<BookingContact>> confirmContact(BookingConsent consent);

    bool shown() const { return hosts_ > 0; }
    bool venueOpen() const { return venue_.has_value(); }
    QVariantList venueOptions() const;
    bool consentOpen() const { return consent_.has_value(); }
    QString consentQuestion() const { return consent_ ? consent_->consent.question : QString(); }
    QString consentVenue() const { return consent_ ? consent_->consent.venue.name : QString(); }
    QString consentAddress() const { return consent_ ? consent_->consent.venue.address : QString(); }
    QString initialName() const { return consent_ ? consent_->consent.name : QString(); }
    QString initialPhone() const { return consent_ ? consent_->consent.phone : QString(); }
    QVariantMap texts() const;

    // The chat's booking layer appears and goes.
    Q_INVOKABLE void attachHost();
    Q_INVOKABLE void detachHost();
    Q_INVOKABLE void pickVenue(int index);
    Q_INVOKABLE void dismissVenue();
    Q_INVOKABLE bool contactIsValid(const QString& name, const QString& phone) const;
    // Ignored unless the contact is valid.
    Q_INVOKABLE void book(const QString& name, const QString& phone);
    Q_INVOKABLE void dismissConsent();

signals:
    void shownChanged();
    void changed();

private:
    struct VenueAsk {
        std::vector<VenueMatch> matches;
        data::Completer<std::optional<VenueMatch>> answer;
    };
    struct ConsentAsk {
        BookingConsent consent;
        data::Completer<std::optional<BookingContact>> answer;
    };
    std::optional<VenueAsk> venue_;
    std::optional<ConsentAsk> consent_;
    int hosts_ = 0;
};

extern const Provider<std::shared_ptr<BookingDialogs>> bookingDialogsProvider;

// The flow as the assistant's card actions run it: this container's dialogs, clock and profile.
assistant::BookingFlow bookingFlowFor(ProviderContainer& container, std::shared_ptr<BookingsApi> api);

}  // namespace orvel::social
