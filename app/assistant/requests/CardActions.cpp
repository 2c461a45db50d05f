/*
 * Runs a tapped card action from start to finish and reports the outcome through the notice
 * callback. runCardAction() marks the runner busy, hands the action to the installed booking flow
 * or to runAssistantRequest(), turns exceptions into text and then clears the busy mark. The
 * booking flow reaches it through a provider, so this code needs no link to the area that installs
 * it.
 */
#include "assistant/requests/CardActions.h"

#include <QPointer>
#include <QUuid>

#include "assistant/intents/IntentMap.h"
#include "assistant/requests/LiveAssistantRequestService.h"
#include "assistant/requests/RequestTexts.h"
#include "assistant/requests/StagedRequest.h"
#include "core/text/AppStrings.h"
#include "core/text/ComingSoon.h"
#include "data/keys/ConfirmKeyProviders.h"
#include "data/net/ApiException.h"

namespace orvel::assistant {

namespace {
// A function-local static is built on first use, so installing a flow works even during the static
// initialisation of another source file.
std::function<BookingFlow(Ref&)>& installedBookingFlow() {
    static std::function<BookingFlow(Ref&)> body;
    return body;
}
}  // namespace

void installBookingFlow(std::function<BookingFlow(Ref&)> body) { installedBookingFlow() = std::move(body); }

const Provider<BookingFlow> bookingFlowProvider(QStringLiteral("bookingFlowProvider"), [](Ref& ref) {
    const std::function<BookingFlow(Ref&)>& body = installedBookingFlow();
    // With nothing installed the provider yields an empty function, which runCardAction() tests
    // before calling.
    return body ? body(ref) : BookingFlow();
});

CardActionRunner::CardActionRunner(ProviderContainer* container, NoticeSink notice, ConfirmYesNo confirm,
                                   QObject* parent)
    : QObject(parent), container_(container), notice_(std::move(notice)), confirm_(std::move(confirm)) {
    if (!confirm_) {
        std::shared_ptr<ConfirmDialogs> dialogs = container_->read(confirmDialogsProvider);
        // The captured shared pointer keeps the dialogs alive for as long as any copy of this
        // function exists, including the copy held by a run.
        confirm_ = [dialogs](QString question) { return dialogs->confirmYesNo(std::move(question)); };
    }
}

void CardActionRunner::setBusy(std::optional<QString> id) {
    if (busyActionId_ == id) return;
    busyActionId_ = std::move(id);
    emit busyChanged();
}

QCoro::Task<> CardActionRunner::runCardAction(data::CardAction action) {
    // This and the copies below live in the coroutine frame, because the runner may be destroyed
    // while the run is suspended; members must not be touched after an await without checking
    // self.
    const NoticeSink notice = notice_;
    if (!action.intent) {
        notice(comingSoonQuotedText(action.text));
        co_return;
    }
    if (isBusy()) co_return;  // one action at a time; the cards disable their buttons meanwhile
    const QPointer<CardActionRunner> self(this);
    ProviderContainer* container = container_;
    const ConfirmYesNo confirm = confirm_;
    setBusy(action.id);

    // An intent without a name becomes an empty string and so takes the staged request path.
    const QString name = intentNameOf(*action.intent).value_or(QString());
    try {
        const BookingFlow booking = container->read(bookingFlowProvider);
        if (booking && name == QLatin1String("booking.create")) {
            QCoro::Task<QString> flow = booking(*action.intent, action.confirm);
            notice(co_await std::move(flow));
        } else {
            const QString question = action.confirm.value_or(uiText(texts::sendIt));
            // A fresh key base for each run makes a repeated tap a new request, while the stages
            // within one run share the base.
            const QString keyBase = QUuid::createUuid().toString(QUuid::WithoutBraces);
            QCoro::Task<ActionOutcome> run = runAssistantRequest(
                confirm, action.confirmId, *action.intent, keyBase, question,
                container->read(assistantRequestServiceProvider), container->read(data::strongAuthSignerProvider));
            const ActionOutcome outcome = co_await std::move(run);
            notice(outcome.text);
        }
    } catch (const data::ApiException& e) {
        notice(data::apiErrorText(e, AppStrings::current().localeName()));
    } catch (...) {
        notice(uiText(texts::noConnection));
    }
    // Reached after success and failure alike; without it the runner would stay busy and ignore
    // every later action that has an intent.
    if (self) self->setBusy(std::nullopt);
}

}  // namespace orvel::assistant
