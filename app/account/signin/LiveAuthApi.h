#pragma once

#include <memory>

#include "account/signin/AuthApi.h"
#include "account/signin/DeviceDescriptor.h"
#include "data/net/Language.h"

namespace orvel {
class ApiClient;
}

namespace orvel::account {

// The sign-in endpoints of the identity service over the main API client. Stateless.
class LiveAuthApi final : public AuthApi {
public:
    LiveAuthApi(std::shared_ptr<ApiClient> client, PushTokenGetter pushTokens, TimerFactory& timers,
                LanguageSource language);

    QCoro::Task<PhoneStart> startPhone(QString phone, bool sms) override;
    QCoro::Task<SignInOutcome> verifyPhone(QString challengeId, QString code) override;
    QCoro::Task<WaitlistTicket> waitlistStatus(QString waitlistToken) override;
    QCoro::Task<Session> claimWaitlist(QString waitlistToken) override;
    QCoro::Task<Session> refresh(QString refreshToken) override;

private:
    std::shared_ptr<ApiClient> client_;
    PushTokenGetter pushTokens_;
    TimerFactory& timers_;
    LanguageSource language_;
};

}  // namespace orvel::account
