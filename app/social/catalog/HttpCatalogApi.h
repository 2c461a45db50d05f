#pragma once

#include <memory>

#include "data/demo/CatalogServices.h"
#include "data/net/ApiBody.h"

namespace orvel {
class ApiClient;
}

namespace orvel::social {

// The catalog service over one client. Search and plans fail with ApiException or
// CatalogFormatError; the verification requests turn an ApiException into a VerificationError.
class HttpCatalogApi final : public CatalogApi {
public:
    explicit HttpCatalogApi(std::shared_ptr<ApiClient> client);

    QCoro::Task<CatalogSearchResult> searchCatalog(std::optional<QString> sector, QString text, bool onlineOnly,
                                                   bool goldOnly, QString sort) override;
    QCoro::Task<PlanOffer> fetchBizPlans(std::optional<QString> sector, std::optional<QString> form) override;
    QCoro::Task<BizVerification> fetchVerification() override;
    QCoro::Task<BizVerification> submitInn(QString inn) override;
    QCoro::Task<BizVerification> chooseOrg(QString candidateId) override;
    QCoro::Task<BizVerification> confirmPerson() override;
    QCoro::Task<BizVerification> submitActivity(BizActivity activity, std::optional<QString> licence) override;

private:
    // POST "/catalog/v1/biz/verify/<step>".
    QCoro::Task<BizVerification> postVerification(QString step, Json body);

    std::shared_ptr<ApiClient> client_;
};

}  // namespace orvel::social
