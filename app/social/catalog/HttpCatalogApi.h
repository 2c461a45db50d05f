#pragma once

#include <memory>

#include "data/demo/CatalogServices.h"
#include "data/net/ApiBody.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::social {

// The catalog service over one client. Search and plans fail with ApiException or
// CatalogFormatError; the verification requests turn an ApiException into a VerificationError.
class HttpCatalogApi final : public data::CatalogApi {
public:
    explicit HttpCatalogApi(std::shared_ptr<data::ApiClient> client);

    QCoro::Task<data::CatalogSearchResult> searchCatalog(std::optional<QString> sector, QString text, bool onlineOnly,
                                                         bool goldOnly, QString sort) override;
    QCoro::Task<data::PlanOffer> fetchBizPlans(std::optional<QString> sector, std::optional<QString> form) override;
    QCoro::Task<data::BizVerification> fetchVerification() override;
    QCoro::Task<data::BizVerification> submitInn(QString inn) override;
    QCoro::Task<data::BizVerification> chooseOrg(QString candidateId) override;
    QCoro::Task<data::BizVerification> confirmPerson() override;
    QCoro::Task<data::BizVerification> submitActivity(data::BizActivity activity,
                                                      std::optional<QString> licence) override;

private:
    // POST "/catalog/v1/biz/verify/<step>".
    QCoro::Task<data::BizVerification> postVerification(QString step, data::Json body);

    std::shared_ptr<data::ApiClient> client_;
};

}  // namespace orvel::social
