#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "assistant/requests/ConfirmDialogs.h"
#include "core/providers/Providers.h"
#include "data/cards/AssistantCard.h"

namespace orvel::assistant {

// The booking flow for a "booking.create" action (intent map, confirm question) -> the line to show;
// empty while no bookings service exists.
using BookingFlow = std::function<QCoro::Task<QString>(nlohmann::ordered_json intent, std::optional<QString> question)>;
extern const Provider<BookingFlow> bookingFlowProvider;
// The bookings area's body of bookingFlowProvider, installed once before the first container reads it.
void installBookingFlow(std::function<BookingFlow(Ref&)> body);

// Runs the actions of the cards of one assistant screen, one at a time. An action without an intent
// shows its coming-soon notice; a table booking goes to the booking flow when there is one; every
// other action runs a staged request. Each ends with one notice.
class CardActionRunner : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString busyActionId READ busyActionId NOTIFY busyChanged)
public:
    using NoticeSink = std::function<void(const QString& text)>;

    // `notice` adds a line to the conversation; it is kept by each run, so a run that outlives this
    // object still reports. `confirm` defaults to the container's dialogs.
    CardActionRunner(ProviderContainer* container, NoticeSink notice, ConfirmYesNo confirm = {},
                     QObject* parent = nullptr);

    QString busyActionId() const { return busyActionId_.value_or(QString()); }
    bool isBusy() const { return busyActionId_.has_value(); }

    // Never fails; returns once the action has finished.
    QCoro::Task<> runCardAction(data::CardAction action);

signals:
    void busyChanged();

private:
    void setBusy(std::optional<QString> id);

    ProviderContainer* container_;
    NoticeSink notice_;
    ConfirmYesNo confirm_;
    std::optional<QString> busyActionId_;
};

}  // namespace orvel::assistant
