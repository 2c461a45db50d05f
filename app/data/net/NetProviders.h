#pragma once

#include <memory>

#include "core/providers/Providers.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiClients.h"
#include "data/net/OnlineStatus.h"
#include "data/net/ServerConfig.h"
#include "data/tls/PinConfig.h"

namespace orvel::data {

// The build-time server configuration and pinned roots (tests override them).
extern const Provider<ServerConfig> serverConfigProvider;
extern const Provider<PinConfigPtr> pinConfigProvider;
// The TLS policy's HTTP client factory with the process's PinConfig bound in.
extern const Provider<HttpClientFactory> httpClientFactoryProvider;
// The language of request headers and error texts ("ru" until the locale is wired in).
extern const Provider<LanguageSource> apiLanguageProvider;

// The connectivity service and whether the device is online (true while nothing is known).
extern const Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider;
class OnlineStatusNotifier : public Notifier<bool> {
public:
    bool build(Ref& ref) override;

private:
    std::unique_ptr<OnlineStatus> status_;
};
extern const NotifierProvider<OnlineStatusNotifier> onlineStatusProvider;
inline bool isOnline(Ref& ref) { return ref.watch(onlineStatusProvider); }

// The REST client instances (null when their service cannot be reached). Each is closed when its
// provider is rebuilt or disposed.
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;
extern const Provider<std::shared_ptr<ApiClient>> messagesApiClientProvider;
extern const Provider<std::shared_ptr<ApiClient>> mediaApiClientProvider;
extern const Provider<std::shared_ptr<ApiClient>> assistantApiClientProvider;
extern const Provider<std::shared_ptr<ApiClient>> bookingsApiClientProvider;

// What a provider body builds its clients from (for clients built inside other providers, such as the
// catalog's): watches the configuration, the session store, the TLS policy and, when asked, the identity.
ApiClientContext apiClientContext(Ref& ref, bool withIdentity = true);
// Turns a built client into a provider value whose dispose step closes it.
std::shared_ptr<ApiClient> ownedByBuild(Ref& ref, std::unique_ptr<ApiClient> client);

}  // namespace orvel::data
