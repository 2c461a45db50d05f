/*
 * Names the dance moments and supplies the shared do-nothing dance.
 */
#include "shell/splash/SplashDance.h"

namespace orvel::shell {

QString danceText(OrvelDance dance) {
    return dance == OrvelDance::start ? QStringLiteral("OrvelDance.start") : QStringLiteral("OrvelDance.finale");
}

std::shared_ptr<SplashDance> defaultSplashDance() {
    // Built on the first call; later calls share the same instance.
    static const std::shared_ptr<SplashDance> dance = std::make_shared<NoSplashDance>();
    return dance;
}

}  // namespace orvel::shell
