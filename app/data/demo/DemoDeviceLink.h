#pragma once

#include "data/demo/DeviceLinkServices.h"

namespace orvel {

// A sign-in on a demo twin: tokens without user or device id, so no identity is ever stored.
LinkSession demoLinkSession(bool isNew);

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
