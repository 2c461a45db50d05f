#pragma once

#include <QString>

#include "foundation/notifications/PushService.h"
#include "foundation/providers/Providers.h"
#include "foundation/routing/AuthState.h"
#include "foundation/shell/ShellInputs.h"

namespace orvel::account {

// What the account area gives the shell. The composition root calls, once at start-up:
// installAccountArea before the first container, plugAccountHooks once the container exists.

// Installs the session's provider bodies and the sign-in screens, and fills the account's part of the
// shell inputs (the session state and the profile name).
void installAccountArea(ShellInputs& shellInputs);
// Gives the shell of `container` a push registrar per signed-in session.
void plugAccountHooks(ProviderContainer& container);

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
