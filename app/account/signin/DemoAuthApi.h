/*
 * Declares a sign-in service that needs no server and whose answers depend on the typed code and
 * on how often it was called.
 */
#pragma once

#include "account/signin/AuthApi.h"
#include "data/net/Language.h"

namespace orvel::account {

// The sign-in service of demo mode: no network. Keeps its two counters for its own life.
class DemoAuthApi final : public AuthApi {
public:
    static constexpr auto challengePrefix = "demo-challenge-";
    static constexpr auto waitlistToken = "demo-wait";
    // Every demo session carries these same two tokens, whichever call returned it.
    static constexpr auto accessToken = "vexa";
    static constexpr auto refreshToken = "mock-rotator";

    // The language matters just for the text of the bad-code error.
    explicit DemoAuthApi(data::LanguageSource language = data::russianLanguage());

    QCoro::Task<PhoneStart> startPhone(QString phone, bool sms) override;
    QCoro::Task<SignInOutcome> verifyPhone(QString challengeId, QString code) override;
    QCoro::Task<WaitlistTicket> waitlistStatus(QString waitlistToken) override;
    QCoro::Task<Session> claimWaitlist(QString waitlistToken) override;
    QCoro::Task<Session> refresh(QString refreshToken) override;

private:
    data::LanguageSource language_;
    // Numbers the challenges, so that each start gets its own id.
    int starts_ = 0;
    // Tells the first waitlist answer from the later ones.
    int statusCalls_ = 0;
};

}  // namespace orvel::account
