#pragma once

#include "foundation/providers/Providers.h"
#include "foundation/routing/AuthState.h"

namespace orvel {

// The session state that the router's redirect, the splash and the notification host follow.
// The session controller of the account area publishes every state change through set().
class SessionStateNotifier : public Notifier<AuthState> {
public:
    AuthState build(Ref&) override { return AuthState::starting(); }
    void set(const AuthState& state) { setState(state); }
};

extern const NotifierProvider<SessionStateNotifier> sessionStateProvider;

}  // namespace orvel
