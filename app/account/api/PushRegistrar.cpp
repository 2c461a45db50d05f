/*
 * Sends the device's push tokens to the server and remembers the last accepted set, so an
 * unchanged set is not sent twice.
 */
#include "account/api/PushRegistrar.h"

#include "data/net/ApiClient.h"

namespace orvel::account {

PushRegistrar::PushRegistrar(std::shared_ptr<data::ApiClient> client, PushTokenGetter currentTokens)
    : state_(std::make_shared<State>(State{std::move(client), std::move(currentTokens), {}})) {}

QCoro::Task<bool> PushRegistrar::registerPushToken(std::optional<PushTokenMap> tokens) {
    // Holding the shared state keeps the client and lastSent alive if the registrar is destroyed
    // while this waits.
    const std::shared_ptr<State> state = state_;
    if (!tokens && state->currentTokens) tokens = co_await state->currentTokens();
    // False therefore also means there was nothing new to send, not just a failure.
    if (!tokens || tokens->isEmpty() || *tokens == state->lastSent) co_return false;
    data::Json push = data::Json::object();
    for (auto it = tokens->cbegin(); it != tokens->cend(); ++it)
        push[it.key().toStdString()] = it.value().toStdString();
    data::Json body = data::Json::object();
    body["push"] = std::move(push);
    const QString path = QStringLiteral("/id/v1/devices/me/push");
    try {
        co_await state->client->apiPut(path, body);
    } catch (const data::ApiException&) {
        co_return false;
    }
    // Recorded only after success, so a failed set is sent again on the next call.
    state->lastSent = *tokens;
    co_return true;
}

}  // namespace orvel::account
