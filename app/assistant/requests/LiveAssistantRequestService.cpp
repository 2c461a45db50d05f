/*
 * Sends one stage of a request to the assistant service and repeats it once if the reply was lost.
 * The provider at the end chooses this service when a client exists and the demo one otherwise.
 */
#include "assistant/requests/LiveAssistantRequestService.h"

#include "assistant/requests/BrainRequests.h"
#include "data/net/NetProviders.h"

namespace orvel::assistant {

using data::ApiClient;
using data::ApiException;
using data::assistantApiClientProvider;
using data::AssistantRequestService;
using data::BrainRequestResult;
using data::DemoAssistantRequestService;

namespace {

// Status 0 with one of these codes means that no HTTP answer arrived. An answered error, such as
// status 500, is not repeated.
bool replyLost(const ApiException& e) {
    return e.status() == 0 && (e.code() == QLatin1String("network") || e.code() == QLatin1String("timeout"));
}

}  // namespace

LiveAssistantRequestService::LiveAssistantRequestService(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<BrainRequestResult> LiveAssistantRequestService::submit(nlohmann::ordered_json request,
                                                                    QString idempotencyKey,
                                                                    std::optional<QString> confirmId,
                                                                    std::optional<QString> deviceSignature) {
    // Keeps the client alive across the awaits even if this service is destroyed meanwhile.
    const std::shared_ptr<ApiClient> client = client_;
    const Json body = brainRequestBody(request, idempotencyKey, confirmId, deviceSignature);
    Json reply;
    // A coroutine can't await inside a catch handler, so the handler only sets this flag and the
    // repeat follows after it.
    bool lost = false;
    try {
        QCoro::Task<Json> first = client->apiPost(QStringLiteral("/brain/v1/requests"), body);
        reply = co_await std::move(first);
    } catch (const ApiException& e) {
        if (!replyLost(e)) throw;
        lost = true;
    }
    if (lost) {
        // Reuses the same body and thus the same idempotency key. A second failure goes to the
        // caller.
        QCoro::Task<Json> again = client->apiPost(QStringLiteral("/brain/v1/requests"), body);
        reply = co_await std::move(again);
    }
    co_return parseBrainRequestResult(reply);
}

const Provider<std::shared_ptr<AssistantRequestService>> assistantRequestServiceProvider(
    QStringLiteral("assistantRequestServiceProvider"), [](Ref& ref) -> std::shared_ptr<AssistantRequestService> {
        std::shared_ptr<ApiClient> client = ref.watch(assistantApiClientProvider);
        if (client) return std::make_shared<LiveAssistantRequestService>(std::move(client));
        return std::make_shared<DemoAssistantRequestService>();
    });

}  // namespace orvel::assistant
