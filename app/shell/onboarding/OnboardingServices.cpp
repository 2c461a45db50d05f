#include "shell/onboarding/OnboardingServices.h"

#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"
#include "shell/ShellLog.h"

namespace orvel {

HelloScreenModel::Services onboardingServicesFor(const QObject* object) {
    HelloScreenModel::Services services;
    ProviderScope* scope = ProviderScope::of(object);
    if (!scope) {
        qCWarning(lcShell) << "onboarding screen without a provider scope";
        return services;
    }
    services.settings = std::make_shared<StoreOnboardingSettings>(scope->container().read(settingsStoreProvider));
    std::weak_ptr<Router> router = scope->container().read(routerProvider);
    services.go = [router](const QString& location) {
        if (auto r = router.lock()) r->go(location);
    };
    return services;
}

}  // namespace orvel
