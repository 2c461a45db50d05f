/*
 * Wires the network layer into providers: configuration, pins and language feed an HTTP client
 * factory, and a shared context built on them feeds each REST client. Values are read with
 * watch(), so a client follows changes in what it was built from. Clients are tied to the provider
 * build that made them and closed when it is disposed. Online state takes a separate path, from
 * the connectivity source through OnlineStatus into the notifier's state.
 */
#include "data/net/NetProviders.h"

#include "core/text/AppStrings.h"
#include "data/session/SessionProviders.h"
#include "data/tls/NetPolicy.h"

namespace orvel::data {

const Provider<ServerConfig> serverConfigProvider(QStringLiteral("serverConfigProvider"),
                                                  [](Ref&) { return ServerConfig::fromBuild(); });

const Provider<PinConfigPtr> pinConfigProvider(QStringLiteral("pinConfigProvider"),
                                               [](Ref&) { return pinConfigFromBuild(); });

const Provider<LanguageSource> apiLanguageProvider(QStringLiteral("apiLanguageProvider"), [](Ref&) -> LanguageSource {
    // The locale is looked up on each call, so a client that holds this source gets the new
    // language without being rebuilt.
    return [] { return AppStrings::current().localeName(); };
});

const Provider<HttpClientFactory> httpClientFactoryProvider(QStringLiteral("httpClientFactoryProvider"), [](Ref& ref) {
    return httpClientFactory(ref.watch(pinConfigProvider), systemTimers(), ref.watch(apiLanguageProvider));
});

const Provider<std::shared_ptr<ConnectivitySource>> connectivitySourceProvider(
    QStringLiteral("connectivitySourceProvider"),
    [](Ref&) -> std::shared_ptr<ConnectivitySource> { return std::make_shared<QtConnectivitySource>(); });

bool OnlineStatusNotifier::build(Ref& ref) {
    const std::shared_ptr<ConnectivitySource> source = ref.watch(connectivitySourceProvider);
    status_.reset();
    if (!source) return true;
    status_ = std::make_unique<OnlineStatus>(source.get());
    // OnlineStatus settles its first value in its constructor, before this connection exists, so
    // build() returns that value and setState() handles later changes. With status_ as the context
    // object, the connection ends when it is reset.
    QObject::connect(status_.get(), &OnlineStatus::onlineChanged, status_.get(), [this](bool online) {
        if (mounted()) setState(online);
    });
    // The status must not outlive the source it listens to.
    ref.onDispose([this, source] { status_.reset(); });
    return status_->isOnline();
}

const NotifierProvider<OnlineStatusNotifier> onlineStatusProvider(QStringLiteral("onlineStatusProvider"));

ApiClientContext apiClientContext(Ref& ref, bool withIdentity) {
    ApiClientContext context;
    context.config = ref.watch(serverConfigProvider);
    // When withIdentity is false, identityProvider is not watched here and context.identity keeps
    // its default.
    if (withIdentity) context.identity = ref.watch(identityProvider);
    context.sessionStore = ref.watch(sessionStoreProvider);
    context.httpClientFor = ref.watch(httpClientFactoryProvider);
    context.language = ref.watch(apiLanguageProvider);
    context.onUnauthorized = sessionUnauthorizedHook(ref.container());
    return context;
}

// The dispose callback holds its own reference, so the client still exists when close() runs, even
// if no one else kept it. Holders that outlast the build are left with a closed client. A null
// client passes through with nothing registered.
std::shared_ptr<ApiClient> ownedByBuild(Ref& ref, std::unique_ptr<ApiClient> client) {
    std::shared_ptr<ApiClient> shared(std::move(client));
    if (shared) ref.onDispose([shared] { shared->close(); });
    return shared;
}

namespace {

using Factory = std::unique_ptr<ApiClient> (*)(const ApiClientContext&);

Provider<std::shared_ptr<ApiClient>> clientProvider(const char* name, Factory factory, bool withIdentity) {
    return Provider<std::shared_ptr<ApiClient>>(QString::fromLatin1(name), [factory, withIdentity](Ref& ref) {
        return ownedByBuild(ref, factory(apiClientContext(ref, withIdentity)));
    });
}

}  // namespace

const Provider<std::shared_ptr<ApiClient>> apiClientProvider =
    clientProvider("apiClientProvider", createMainApiClient, false);
const Provider<std::shared_ptr<ApiClient>> messagesApiClientProvider =
    clientProvider("messagesApiClientProvider", createMessagesApiClient, true);
const Provider<std::shared_ptr<ApiClient>> mediaApiClientProvider =
    clientProvider("mediaApiClientProvider", createMediaApiClient, true);
const Provider<std::shared_ptr<ApiClient>> assistantApiClientProvider =
    clientProvider("assistantApiClientProvider", createAssistantApiClient, true);
const Provider<std::shared_ptr<ApiClient>> bookingsApiClientProvider =
    clientProvider("bookingsApiClientProvider", createBookingsApiClient, true);

}  // namespace orvel::data
