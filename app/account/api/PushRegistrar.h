#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "account/signin/DeviceDescriptor.h"
#include "core/hooks/PushService.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::account {

// Tells the identity service the device's push token map, once per change. One registrar serves one
// signed-in session; a new one (after each sign-in) sends the map again.
class PushRegistrar final : public PushTokenRegistrar {
public:
    PushRegistrar(std::shared_ptr<data::ApiClient> client, PushTokenGetter currentTokens);

    // Sends `tokens` (or, without it, the push source's current map) with PUT /id/v1/devices/me/push.
    // False when there is nothing to send, when the map equals the last one sent, or when the request
    // fails with ApiException (the next call sends again); other failures propagate.
    QCoro::Task<bool> registerPushToken(std::optional<PushTokenMap> tokens = std::nullopt) override;

    const PushTokenMap& lastSent() const { return state_->lastSent; }

private:
    // Shared with running registrations, which may outlive the registrar.
    struct State {
        std::shared_ptr<data::ApiClient> client;
        PushTokenGetter currentTokens;
        PushTokenMap lastSent;
    };
    std::shared_ptr<State> state_;
};

}  // namespace orvel::account
