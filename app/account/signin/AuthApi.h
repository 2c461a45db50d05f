#pragma once

#include <QCoroTask>
#include <QString>

#include "account/session/Session.h"

namespace orvel::account {

// What starting a phone sign-in answers.
struct PhoneStart {
    QString channel;  // "call" or "sms"
    QString challengeId;
    int codeLength = 6;  // 4 to 8
    friend bool operator==(const PhoneStart&, const PhoneStart&) = default;
};

// The identity service's sign-in endpoints. Every operation fails with ApiException.
class AuthApi {
public:
    virtual ~AuthApi() = default;
    virtual QCoro::Task<PhoneStart> startPhone(QString phone, bool sms) = 0;
    virtual QCoro::Task<SignInOutcome> verifyPhone(QString challengeId, QString code) = 0;
    virtual QCoro::Task<WaitlistTicket> waitlistStatus(QString waitlistToken) = 0;
    virtual QCoro::Task<Session> claimWaitlist(QString waitlistToken) = 0;
    virtual QCoro::Task<Session> refresh(QString refreshToken) = 0;
};

}  // namespace orvel::account
