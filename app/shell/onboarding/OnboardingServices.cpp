/*
 * Gathers the onboarding's settings and navigation from the provider container. push stays empty,
 * which makes HelloScreenModel show the row as Unavailable.
 */
#include "shell/onboarding/OnboardingServices.h"

#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "shell/ShellLog.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"

namespace orvel::shell {

HelloScreenModel::Services onboardingServicesFor(ProviderContainer* container) {
    HelloScreenModel::Services services;
    if (!container) {
        qCWarning(lcShell) << "onboarding screen without a provider scope";
        return services;
    }
    services.settings = std::make_shared<StoreOnboardingSettings>(container->read(settingsStoreProvider));
    // Held weakly so that the callback does not keep the router alive; once the router is gone, go
    // does nothing.
    std::weak_ptr<Router> router = container->read(routerProvider);
    services.go = [router](const QString& location) {
        if (auto r = router.lock()) r->go(location);
    };
    return services;
}

}  // namespace orvel::shell
