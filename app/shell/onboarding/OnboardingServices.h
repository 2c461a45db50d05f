#pragma once

#include "shell/onboarding/HelloScreenModel.h"

class QObject;

namespace orvel {

// The onboarding's services from the provider scope above `object`; empty parts where none is found.
HelloScreenModel::Services onboardingServicesFor(const QObject* object);

}  // namespace orvel
