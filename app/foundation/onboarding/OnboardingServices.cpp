/*
 * Gathers what the onboarding screen needs, settings storage and navigation, from the provider
 * scope around a given object.
 */
#include "foundation/onboarding/OnboardingServices.h"

#include "foundation/providers/AppProviders.h"
#include "foundation/providers/ProviderScope.h"
#include "foundation/routing/Router.h"
#include "foundation/routing/RouterProvider.h"
#include "foundation/splash/SplashLog.h"

namespace orvel {

HelloScreenModel::Services onboardingServicesFor(const QObject* object) {
    HelloScreenModel::Services services;
    ProviderScope* scope = ProviderScope::of(object);
    // Without a scope the services come back with settings and go not filled in here.
    if (!scope) {
        qCWarning(lcOnboarding) << "onboarding screen without a provider scope";
        return services;
    }
    services.settings = std::make_shared<StoreOnboardingSettings>(scope->container().read(settingsStoreProvider));
    // Held weakly so that the screen's callback doesn't keep the router alive; once the router is
    // gone, go does nothing.
    std::weak_ptr<Router> router = scope->container().read(routerProvider);
    services.go = [router](const QString& location) {
        if (auto r = router.lock()) r->go(location);
    };
    return services;
}

}  // namespace orvel
