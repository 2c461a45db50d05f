/*
 * Defines the provider object through which the session state is shared.
 */
#include "foundation/routing/SessionProviders.h"

namespace orvel {

const NotifierProvider<SessionStateNotifier> sessionStateProvider("sessionStateProvider");

}  // namespace orvel
