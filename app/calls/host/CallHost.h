#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "calls/controller/CallController.h"
#include "chats/repository/EventStream.h"
#include "chats/repository/IncomingEvents.h"
#include "core/providers/Providers.h"

namespace orvel::calls {

// Takes a receptionist card that arrived in a direct conversation from one of its two people;
// answers whether it was read and filed into the receptionist inbox. Empty without an inbox.
using SecretaryCardReceiver =
    std::function<bool(const nlohmann::ordered_json& card, const QString& conversationId, const QString& senderId)>;
extern const Provider<SecretaryCardReceiver> secretaryCardReceiverProvider;

// The app-level link between chats and calls: hands call signals (and receptionist cards) that
// arrive in chat messages to the controller, keeps the device's confirm key registered while signed
// in, and opens the call screen when an incoming call starts ringing, whatever screen is shown.
class CallHost {
public:
    using RouteOpener = std::function<void(const QString& location)>;
    // Without an opener the call screen is pushed on the app's router.
    explicit CallHost(ProviderContainer& container, RouteOpener openRoute = {});
    ~CallHost();
    CallHost(const CallHost&) = delete;
    CallHost& operator=(const CallHost&) = delete;

    void routeIncomingPayload(const chats::IncomingSignal& event);
    const std::shared_ptr<CallController>& controller() const { return attached_; }
    bool listening() const { return subscribed_; }

private:
    void attach(std::shared_ptr<CallController> controller);
    void onStateChanged(const std::optional<CallState>& previous, CallState next);

    ProviderContainer& container_;
    RouteOpener openRoute_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<CallController> attached_;
    quint64 generation_ = 0;
    bool subscribed_ = false;
    chats::EventStream<chats::IncomingSignal>::Subscription signals_;
    std::optional<ProviderSubscription> controllerWatch_;
    std::optional<ProviderSubscription> stateWatch_;
    std::optional<ProviderSubscription> confirmKeyWatch_;
};

}  // namespace orvel::calls
