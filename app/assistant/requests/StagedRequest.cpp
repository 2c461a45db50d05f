/*
 * Carries one intent through confirmation and, if demanded, signing, with up to three submissions.
 * Each stage adds its own suffix to keyBase, so the service can tell a new stage from a repeat of
 * the same one. Every early exit returns the line that explains it, and service exceptions pass
 * through to the caller.
 */
#include "assistant/requests/StagedRequest.h"

#include "assistant/requests/RequestTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::assistant {

QCoro::Task<ActionOutcome> runAssistantRequest(ConfirmYesNo confirm, std::optional<QString> confirmId, Json intent,
                                               QString keyBase, QString question,
                                               std::shared_ptr<data::AssistantRequestService> service,
                                               data::StrongAuthSigner signer) {
    bool strong = false;
    if (!confirmId) {
        QCoro::Task<data::BrainRequestResult> stage1 = service->submit(intent, keyBase + QStringLiteral(":1"));
        const data::BrainRequestResult first = co_await std::move(stage1);
        // Any other status is already final: "done", for example, ends the run without asking the
        // user.
        if (first.status != QLatin1String("needs_confirmation"))
            co_return ActionOutcome{requestStatusLine(first.status, bool(signer))};
        confirmId = confirmIdOf(first);
        strong = needsStrongAuth(first);
        if (!confirmId) co_return ActionOutcome{uiText(texts::noConfirmation)};
    }
    // Checked before asking, so the user isn't asked to confirm something that can't be signed
    // here.
    if (strong && !signer) co_return ActionOutcome{uiText(texts::paymentNoSigner)};

    QCoro::Task<bool> asking = confirm(question);
    const bool yes = co_await std::move(asking);
    if (!yes) co_return ActionOutcome{uiText(texts::cancelled)};

    std::optional<QString> signature;
    if (strong) {
        QCoro::Task<std::optional<QString>> signing = signer(*confirmId);
        signature = co_await std::move(signing);
        if (!signature) co_return ActionOutcome{uiText(texts::paymentRefused)};
    }
    QCoro::Task<data::BrainRequestResult> stage2 =
        service->submit(intent, keyBase + QStringLiteral(":2"), confirmId, signature);
    data::BrainRequestResult result = co_await std::move(stage2);
    // Mainly for actions that brought their own confirm id: stage 1 was skipped, so the demand for
    // a signature first shows up here. A signature already sent is not requested again, which
    // limits the run to one signing.
    if (result.status == QLatin1String("needs_strong_auth") && !signature && signer) {
        QCoro::Task<std::optional<QString>> signing = signer(*confirmId);
        signature = co_await std::move(signing);
        if (!signature) co_return ActionOutcome{uiText(texts::paymentRefused)};
        QCoro::Task<data::BrainRequestResult> stage3 =
            service->submit(intent, keyBase + QStringLiteral(":3"), confirmId, signature);
        result = co_await std::move(stage3);
    }
    co_return ActionOutcome{requestStatusLine(result.status, bool(signer))};
}

}  // namespace orvel::assistant
