#pragma once

#include <memory>

#include "calls/controller/CallController.h"
#include "calls/room/CallRoom.h"
#include "calls/secretary/SecretaryService.h"
#include "calls/session/CallSession.h"
#include "core/providers/Providers.h"

namespace orvel::calls {

// How rooms are made: no media server client exists in this edition, so joining fails honestly
// (tests put the loopback rooms here).
extern const Provider<CallRoomFactory> callRoomFactoryProvider;
// The app's one media session, shared by the controller and the call screen; closed when disposed.
extern const Provider<std::shared_ptr<CallSession>> callSessionProvider;
// The receptionist of the signed-in user; none without an identity.
extern const Provider<std::shared_ptr<SecretaryService>> secretaryServiceProvider;
extern const Provider<std::shared_ptr<CallScreenChannel>> callScreenChannelProvider;

// The call controller: only with a calls base URL and a signed-in identity, otherwise null. Rebuilt
// when either changes; the old one is disposed (a call in progress is left and ended on the server).
extern const Provider<std::shared_ptr<CallController>> callControllerProvider;

// The controller's state as it changes; idle without a controller.
class CallStateNotifier : public Notifier<CallState> {
public:
    CallState build(Ref& ref) override;

private:
    chats::EventStream<CallState>::Subscription subscription_;
};
extern const NotifierProvider<CallStateNotifier> callStateProvider;

}  // namespace orvel::calls
