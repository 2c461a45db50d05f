#pragma once

#include <QString>

#include "core/hooks/AreaInstall.h"
#include "core/hooks/PushService.h"
#include "core/navigation/AuthState.h"
#include "core/providers/Providers.h"

namespace orvel::account {

// Installs the session's provider bodies and the sign-in screens, fills the account's part of the
// shell inputs (the session state and the profile name) and, once the container exists, gives the
// shell a push registrar per signed-in session.
void installAccountArea(AreaInstall& install);

// The router's session state from the sign-in state: restoring, signed out (any phone step) or signed
// in (new account or not). Compared by value, so the phone flow's own steps redirect nothing.
orvel::AuthState shellSessionState(Ref& ref);
// The name the profile entry shows.
QString shellProfileName(Ref& ref);
// Registers the account screens: sign-in, profile name, computer linking (both sides), devices,
// invites, profile, settings and on-device AI (and contacts).
void registerAccountScreens();
// A push registrar per signed-in session over the main API client; null without one.
PushRegistrarFactory pushRegistrarFactory(ProviderContainer& container);

}  // namespace orvel::account
