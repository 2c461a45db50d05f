/*
 * Posts a JSON body through the API client and turns an ApiException into false; other exceptions
 * reach the caller.
 */
#include "account/api/CrashApi.h"

#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"

namespace orvel::account {

QCoro::Task<bool> ApiCrashClient::postJson(QString path, nlohmann::ordered_json body) {
    // The coroutine's own copy keeps the client alive if this object is destroyed during the
    // request.
    const std::shared_ptr<data::ApiClient> client = client_;
    try {
        co_await client->apiPost(path, std::move(body));
    } catch (const data::ApiException&) {
        co_return false;
    }
    co_return true;
}

}  // namespace orvel::account
