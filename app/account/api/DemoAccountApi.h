#pragma once

#include <QDateTime>
#include <functional>

#include "account/api/AccountApi.h"
#include "data/net/Language.h"

namespace orvel::account {

// The account service of demo mode: a display name, devices and invites in memory.
class DemoAccountApi final : public AccountApi {
public:
    static constexpr int kInviteLimit = 5;
    static constexpr auto samplePhone = "+7 916 123-45-67";
    static constexpr auto sampleUsername = "anna";
    static constexpr auto sampleName = u"Анна Соколова";

    explicit DemoAccountApi(
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); },
        data::LanguageSource language = data::russianLanguage());

    QCoro::Task<AccountProfile> me() override;
    QCoro::Task<> updateName(QString name) override;
    QCoro::Task<QList<LinkedDevice>> listDevices() override;
    // Any id of the list may be signed out (the demo ids are not server ids).
    QCoro::Task<> revokeDevice(QString deviceId) override;
    QCoro::Task<InviteSummary> listInvites() override;
    QCoro::Task<int> sendInvite(QString phone) override;

    QString displayName;
    QList<LinkedDevice> devices;
    QList<SentInvite> invites;

private:
    std::function<QDateTime()> now_;
    data::LanguageSource language_;
};

// Fills the demo account: this computer (primary, seen now), the web device seen 3 days ago, and one
// accepted invite; the devices' names follow the app language.
void seedDemoAccount(DemoAccountApi& api, const QDateTime& now);

// "+79161234567" → "+7 916 ***-**-67".
QString maskInvitePhone(const QString& phone);

}  // namespace orvel::account
