/*
 * Creates the REST client of each service from one shared context. The create functions choose a
 * base URL and a timeout, and buildClient copies the rest of the context into the client's
 * options. A missing base gives null, and for all but the main client so does a missing identity.
 */
#include "data/net/ApiClients.h"

namespace orvel::data {
namespace {

std::unique_ptr<ApiClient> buildClient(const ApiClientContext& context, const QUrl& baseUrl, qint64 timeoutMs) {
    ApiClient::Options options;
    options.baseUrl = baseUrl;
    // The lambda shares ownership of the store, so the store lives as long as the client's state.
    // Without a store the reader stays empty and requests carry no token.
    if (auto store = context.sessionStore) options.readAccessToken = [store] { return store->readAccessToken(); };
    options.timeoutMs = timeoutMs;
    options.onUnauthorized = context.onUnauthorized;
    // Called without a check, so the context must provide the factory. Each client owns the HTTP
    // client made here.
    options.httpClient = context.httpClientFor(baseUrl);
    options.timers = context.timers;
    options.language = context.language;
    return std::make_unique<ApiClient>(std::move(options));
}

std::optional<QUrl> explicitOr(const std::optional<QUrl>& explicitBase, const ServerConfig& config, int port) {
    return explicitBase ? explicitBase : serviceBaseUrl(config, port);
}

}  // namespace

std::unique_ptr<ApiClient> createApiClient(const ApiClientContext& context, const std::optional<QUrl>& baseUrl,
                                           qint64 timeoutMs) {
    if (!baseUrl || !context.identity) return nullptr;
    return buildClient(context, *baseUrl, timeoutMs);
}

// Goes straight to buildClient and so skips the identity check in createApiClient.
std::unique_ptr<ApiClient> createMainApiClient(const ApiClientContext& context) {
    if (!context.config.apiBaseUrl) return nullptr;
    return buildClient(context, *context.config.apiBaseUrl, kDefaultApiTimeoutMs);
}

std::unique_ptr<ApiClient> createMessagesApiClient(const ApiClientContext& context) {
    return createApiClient(context, serviceBaseUrl(context.config, 8082));
}

// Same base as the messages client, but with 300000 ms (five minutes) for head and body together.
std::unique_ptr<ApiClient> createMediaApiClient(const ApiClientContext& context) {
    return createApiClient(context, serviceBaseUrl(context.config, 8082), kMediaApiTimeoutMs);
}

std::unique_ptr<ApiClient> createAssistantApiClient(const ApiClientContext& context) {
    return createApiClient(context, context.config.assistantBaseUrl, kAssistantApiTimeoutMs);
}

std::unique_ptr<ApiClient> createBookingsApiClient(const ApiClientContext& context) {
    return createApiClient(context, bookingsBaseUrl(context.config));
}

std::unique_ptr<ApiClient> createCatalogApiClient(const ApiClientContext& context) {
    return createApiClient(context, catalogBaseUrl(context.config));
}

std::optional<QUrl> bookingsBaseUrl(const ServerConfig& config) {
    return explicitOr(config.bookingsBaseUrl, config, 8085);
}
std::optional<QUrl> catalogBaseUrl(const ServerConfig& config) {
    return explicitOr(config.catalogBaseUrl, config, 8084);
}
std::optional<QUrl> callsBaseUrl(const ServerConfig& config) { return explicitOr(config.callsBaseUrl, config, 8087); }

}  // namespace orvel::data
