#pragma once

#include <memory>

#include "core/providers/Providers.h"
#include "data/demo/AssistantRequests.h"
#include "data/net/ApiClient.h"

namespace orvel::assistant {

// Staged requests against the assistant service: POST /brain/v1/requests. A submission whose reply
// was lost (no connection, no answer in time) is sent once more with the same idempotency key, so
// the service runs the stage once.
class LiveAssistantRequestService final : public data::AssistantRequestService {
public:
    explicit LiveAssistantRequestService(std::shared_ptr<data::ApiClient> client);
    QCoro::Task<data::BrainRequestResult> submit(nlohmann::ordered_json request, QString idempotencyKey,
                                                 std::optional<QString> confirmId = std::nullopt,
                                                 std::optional<QString> deviceSignature = std::nullopt) override;

private:
    std::shared_ptr<data::ApiClient> client_;
};

// The live service with an assistant service client, the demo twin without one.
extern const Provider<std::shared_ptr<data::AssistantRequestService>> assistantRequestServiceProvider;

}  // namespace orvel::assistant
