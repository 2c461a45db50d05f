/*
 * Gathers what the splash overlay runs on. Two providers supply the dance hook and the ticker
 * factory; splashServicesFor reads them and the settings store from a container, or uses the same
 * defaults directly when there is none.
 */
#include "shell/splash/SplashServices.h"

#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "design/motion/MotionPolicy.h"
#include "shell/ShellLog.h"
#include "shell/splash/SplashSettings.h"

namespace orvel::shell {

const Provider<std::shared_ptr<SplashDance>> splashDanceProvider(QStringLiteral("splashDanceProvider"),
                                                                 [](Ref&) { return defaultSplashDance(); });

const Provider<design::TickerFactory> splashTickersProvider(QStringLiteral("splashTickersProvider"),
                                                            [](Ref&) { return design::frameTickers(); });

SplashOverlayModel::Services splashServicesFor(ProviderContainer* container) {
    SplashOverlayModel::Services services;
    // Filled in before the container is looked at, so tickers and dance hook are set on either
    // path; settings stay unset when the container is null.
    services.tickers = design::frameTickers();
    services.platformReducesMotion = design::MotionPolicy::instance().reduced();
    services.dance = defaultSplashDance();
    if (container) {
        services.settings = std::make_shared<StoreSplashSettings>(container->read(settingsStoreProvider));
        services.dance = container->read(splashDanceProvider);
        services.tickers = container->read(splashTickersProvider);
    } else {
        qCWarning(lcShell) << "splash without a provider scope: default settings";
    }
    return services;
}

}  // namespace orvel::shell
