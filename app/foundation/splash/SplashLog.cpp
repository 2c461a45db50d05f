/*
 * Defines two separate logging categories, for splash and for onboarding.
 */
#include "foundation/splash/SplashLog.h"

namespace orvel {
Q_LOGGING_CATEGORY(lcSplash, "orvel.foundation.splash")
Q_LOGGING_CATEGORY(lcOnboarding, "orvel.foundation.onboarding")
}  // namespace orvel
