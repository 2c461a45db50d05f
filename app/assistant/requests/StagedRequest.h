#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "assistant/requests/BrainRequests.h"
#include "assistant/requests/ConfirmDialogs.h"
#include "data/keys/StrongAuthSigner.h"

namespace orvel::assistant {

// The line a finished action shows.
struct ActionOutcome {
    QString text;
    friend bool operator==(const ActionOutcome&, const ActionOutcome&) = default;
};

// Runs one tap of an intent action: stage ":1" asks for a confirm id (skipped when the action brings
// one), the user confirms `question`, stage ":2" sends the confirm id and, only with a signer, stage
// ":3" the signature the service asks for. Fails only with the service's failures.
QCoro::Task<ActionOutcome> runAssistantRequest(ConfirmYesNo confirm, std::optional<QString> confirmId, Json intent,
                                               QString keyBase, QString question,
                                               std::shared_ptr<data::AssistantRequestService> service,
                                               data::StrongAuthSigner signer);

}  // namespace orvel::assistant
