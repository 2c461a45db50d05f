/*
 * Answers the device-link flow from memory with fixed values, so it can run to its end without a
 * server. The poll count is all that changes between calls, and arguments are ignored.
 */
#include "data/demo/DemoDeviceLink.h"

namespace orvel {

LinkSession demoLinkSession(bool isNew) {
    return LinkSession{QStringLiteral("vexa"), QStringLiteral("mock-rotator"), std::nullopt, std::nullopt, isNew};
}

LinkTicket DemoDeviceLinkApi::demoTicket() {
    return LinkTicket{QStringLiteral("demo-link"), QStringLiteral("trialPairKey__9f3c1e7a5b2d8046"),
                      QStringLiteral("48150923"), QStringLiteral("s"), 120000};
}

QCoro::Task<LinkTicket> DemoDeviceLinkApi::startLink() { co_return demoTicket(); }

QCoro::Task<LinkPollResult> DemoDeviceLinkApi::pollLink(LinkTicket) {
    // Counted over the object's whole life: polls 1 and 2 answer pending, the third and later ones
    // approve.
    ++polls_;
    if (polls_ < 3) co_return LinkPollResult(LinkPending{});
    co_return LinkPollResult(LinkApproved{demoLinkSession(false)});
}

QCoro::Task<LinkPreview> DemoDeviceLinkApi::previewLink(std::optional<QString>, std::optional<QString>) {
    co_return LinkPreview{QStringLiteral("demo-link"), QStringLiteral("Orvel windows"), QStringLiteral("Казань")};
}

QCoro::Task<> DemoDeviceLinkApi::answerLink(QString, bool) { co_return; }

}  // namespace orvel
