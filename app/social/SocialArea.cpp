#include "social/SocialArea.h"

#include "core/screens/ScreenRegistry.h"

namespace orvel::social {

void installSocialArea(AreaInstall&) {
    ScreenRegistry::instance().registerScreen(QStringLiteral("FeedTab"),
                                              {QStringLiteral("Orvel.Social"), QStringLiteral("FeedTab")});
}

}  // namespace orvel::social
