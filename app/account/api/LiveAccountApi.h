#pragma once

#include <memory>

#include "account/api/AccountApi.h"
#include "data/net/Language.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::account {

// The account endpoints over the main API client.
class LiveAccountApi final : public AccountApi {
public:
    LiveAccountApi(std::shared_ptr<data::ApiClient> client, data::LanguageSource language);

    QCoro::Task<AccountProfile> me() override;
    QCoro::Task<> updateName(QString name) override;
    QCoro::Task<QList<LinkedDevice>> listDevices() override;
    // An id that does not match the device-id pattern raises std::invalid_argument and sends nothing.
    QCoro::Task<> revokeDevice(QString deviceId) override;
    QCoro::Task<InviteSummary> listInvites() override;
    QCoro::Task<int> sendInvite(QString phone) override;

private:
    std::shared_ptr<data::ApiClient> client_;
    data::LanguageSource language_;
};

}  // namespace orvel::account
