#pragma once

#include "shell/onboarding/HelloScreenModel.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::shell {

// The onboarding's services from `container`; none without one.
HelloScreenModel::Services onboardingServicesFor(ProviderContainer* container);

}  // namespace orvel::shell
