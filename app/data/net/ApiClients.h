#pragma once

#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "data/net/ApiClient.h"
#include "data/net/ServerConfig.h"
#include "data/session/SessionAccess.h"

namespace orvel::data {

inline constexpr qint64 kDefaultApiTimeoutMs = 15000;
inline constexpr qint64 kMediaApiTimeoutMs = 300000;
inline constexpr qint64 kAssistantApiTimeoutMs = 45000;

// What every REST client instance is built from.
struct ApiClientContext {
    ServerConfig config;
    std::optional<Identity> identity;
    std::shared_ptr<SessionStore> sessionStore;
    std::function<void()> onUnauthorized;  // the session hook
    HttpClientFactory httpClientFor;
    TimerFactory* timers = &systemTimers();
    LanguageSource language = russianLanguage();
};

// A client of `baseUrl` when the base is present and an identity exists; null otherwise.
std::unique_ptr<ApiClient> createApiClient(const ApiClientContext& context, const std::optional<QUrl>& baseUrl,
                                           qint64 timeoutMs = kDefaultApiTimeoutMs);

// The instances of the service table (null when the service cannot be reached).
std::unique_ptr<ApiClient> createMainApiClient(const ApiClientContext& context);  // needs no identity
std::unique_ptr<ApiClient> createMessagesApiClient(const ApiClientContext& context);
std::unique_ptr<ApiClient> createMediaApiClient(const ApiClientContext& context);
std::unique_ptr<ApiClient> createAssistantApiClient(const ApiClientContext& context);
std::unique_ptr<ApiClient> createBookingsApiClient(const ApiClientContext& context);
std::unique_ptr<ApiClient> createCatalogApiClient(const ApiClientContext& context);

// Service bases of the development layout: an explicit base wins, else `serviceBaseUrl` with the port.
std::optional<QUrl> bookingsBaseUrl(const ServerConfig& config);
std::optional<QUrl> catalogBaseUrl(const ServerConfig& config);
std::optional<QUrl> callsBaseUrl(const ServerConfig& config);

}  // namespace orvel::data
