#pragma once

#include "account/link/DeviceLinkApi.h"

namespace orvel::account {

// The device-link service of demo mode: no network. The computer signs in on the third poll of the
// service's life.
class DemoDeviceLinkApi final : public DeviceLinkApi {
public:
    static constexpr auto linkId = "demo-link";
    static constexpr auto linkToken = "trialPairKey__9f3c1e7a5b2d8046";
    static constexpr auto code = "48213795";

    QCoro::Task<LinkTicket> startLink() override;
    QCoro::Task<LinkPollResult> pollLink(LinkTicket ticket) override;
    QCoro::Task<LinkPreview> previewLink(std::optional<QString> code, std::optional<QString> token) override;
    QCoro::Task<> answerLink(QString linkId, bool approve) override;

    int polls() const { return polls_; }

private:
    int polls_ = 0;
};

}  // namespace orvel::account
