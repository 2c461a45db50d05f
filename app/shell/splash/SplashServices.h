#pragma once

#include <memory>

#include "core/providers/Provider.h"
#include "design/motion/Ticker.h"
#include "shell/splash/SplashDance.h"
#include "shell/splash/SplashOverlayModel.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::shell {

// The splash's dance hook; the default is the stateless constant that does nothing.
extern const Provider<std::shared_ptr<SplashDance>> splashDanceProvider;

// Per-frame tickers of the splash: the application's frame clock (tests drive it by hand).
extern const Provider<design::TickerFactory> splashTickersProvider;

// The overlay's services from `container`: the settings store's splash settings, the dance hook, the
// frame ticker and the kit's reduced-motion setting; without a container, no settings and the defaults.
SplashOverlayModel::Services splashServicesFor(ProviderContainer* container);

}  // namespace orvel::shell
