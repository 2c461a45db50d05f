/*
 * Declares the sign-in service that talks to the server; it keeps only its collaborators, so
 * nothing carries over from one operation to the next.
 */
#pragma once

#include <memory>

#include "account/signin/AuthApi.h"
#include "account/signin/DeviceDescriptor.h"
#include "data/net/Language.h"

namespace orvel::data {
// A declaration is enough for the shared_ptr member and keeps the client's header out of this one.
class ApiClient;
}

namespace orvel::account {

// The sign-in endpoints of the identity service over the main API client. Stateless.
class LiveAuthApi final : public AuthApi {
public:
    LiveAuthApi(std::shared_ptr<data::ApiClient> client, PushTokenGetter pushTokens, TimerFactory& timers,
                data::LanguageSource language);

    QCoro::Task<PhoneStart> startPhone(QString phone, bool sms) override;
    QCoro::Task<SignInOutcome> verifyPhone(QString challengeId, QString code) override;
    QCoro::Task<WaitlistTicket> waitlistStatus(QString waitlistToken) override;
    QCoro::Task<Session> claimWaitlist(QString waitlistToken) override;
    QCoro::Task<Session> refresh(QString refreshToken) override;

private:
    std::shared_ptr<data::ApiClient> client_;
    // May be empty; the device object then carries an empty push value.
    PushTokenGetter pushTokens_;
    // Held by reference and not owned: the factory has to outlive this object and its running
    // calls.
    TimerFactory& timers_;
    data::LanguageSource language_;
};

}  // namespace orvel::account
