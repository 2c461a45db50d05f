/*
 * Declares the network-backed DeviceLinkApi, whose overrides are coroutines sharing one client and
 * one language source.
 */
#pragma once

#include <memory>

#include "account/link/DeviceLinkApi.h"
#include "data/net/Language.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::account {

// The device-link endpoints over the main API client. Stateless.
class LiveDeviceLinkApi final : public DeviceLinkApi {
public:
    LiveDeviceLinkApi(std::shared_ptr<data::ApiClient> client, data::LanguageSource language);

    // A started task still uses this object's members after its first suspension, so the object
    // must outlive the tasks it returned.
    QCoro::Task<LinkTicket> startLink() override;
    QCoro::Task<LinkPollResult> pollLink(LinkTicket ticket) override;
    QCoro::Task<LinkPreview> previewLink(std::optional<QString> code, std::optional<QString> token) override;
    QCoro::Task<> answerLink(QString linkId, bool approve) override;

private:
    std::shared_ptr<data::ApiClient> client_;
    data::LanguageSource language_;
};

}  // namespace orvel::account
