#pragma once

#include "data/demo/AccountServices.h"
#include "data/net/Language.h"
#include "foundation/async/Clock.h"

namespace orvel {

// A sign-in on a demo twin: tokens without user or device id, so no identity is ever stored.
Session demoSession(bool isNew);

// The sign-in service of a build without a server.
class DemoAuthApi final : public AuthApi {
public:
    explicit DemoAuthApi(LanguageSource language = russianLanguage()) : language_(std::move(language)) {}
    QCoro::Task<PhoneChallenge> startPhone(QString phone, bool sms) override;
    // "0582" joins the waitlist, "0927" signs in a new user, other four digits a returning one; anything
    // else fails with ApiException 400 "bad_code".
    QCoro::Task<SignInOutcome> verifyPhone(QString challengeId, QString code) override;
    QCoro::Task<WaitlistTicket> waitlistStatus(QString waitlistToken) override;
    QCoro::Task<Session> claimWaitlist(QString waitlistToken) override;
    QCoro::Task<Session> refresh(QString refreshToken) override;

    static constexpr auto kWaitlistToken = "demo-wait";

private:
    LanguageSource language_;
    int statusCalls_ = 0;
    int starts_ = 0;
};

// The profile, device and invite service of a build without a server, filled with a sample account.
class DemoAccountApi final : public AccountApi {
public:
    explicit DemoAccountApi(Clock& clock = systemClock(), LanguageSource language = russianLanguage());
    QCoro::Task<AccountProfile> me() override;
    QCoro::Task<> updateName(QString name) override;
    QCoro::Task<std::vector<LinkedDevice>> listDevices() override;
    QCoro::Task<> revokeDevice(QString deviceId) override;
    QCoro::Task<InviteSummary> listInvites() override;
    // With 5 invites sent, fails with ApiException 409 "no_invites_left".
    QCoro::Task<int> sendInvite(QString phone) override;

    static constexpr int kInvitesTotal = 5;

private:
    Clock& clock_;
    LanguageSource language_;
    QString name_;
    std::vector<LinkedDevice> devices_;
    std::vector<SentInvite> invites_;
};

// "+79161234521" -> "+7 916 ***-**-21".
QString maskInvitePhone(const QString& phone);

// The device-link service of a build without a server: the third poll approves.
class DemoDeviceLinkApi final : public DeviceLinkApi {
public:
    QCoro::Task<LinkTicket> startLink() override;
    QCoro::Task<LinkPollResult> pollLink(LinkTicket ticket) override;
    QCoro::Task<LinkPreview> previewLink(std::optional<QString> code, std::optional<QString> linkToken) override;
    QCoro::Task<> answerLink(QString linkId, bool approve) override;

    static LinkTicket demoTicket();

private:
    int polls_ = 0;
};

}  // namespace orvel
