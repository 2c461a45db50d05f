/*
 * Answers the device-link calls at once with fixed values, so linking can be walked through
 * without a server. Only pollLink() depends on state, a counter that a new link does not reset.
 */
#include "account/link/DemoDeviceLinkApi.h"

#include "account/signin/DemoAuthApi.h"

namespace orvel::account {

QCoro::Task<LinkTicket> DemoDeviceLinkApi::startLink() {
    co_return LinkTicket{QLatin1String(linkId), QLatin1String(linkToken), QLatin1String(code), QStringLiteral("s"),
                         120};
}

QCoro::Task<LinkPollResult> DemoDeviceLinkApi::pollLink(LinkTicket) {
    ++polls_;
    // Polls 1 and 2 are pending and poll 3 approves. Any link started after that is approved on
    // its first poll.
    if (polls_ <= 2) co_return LinkPending{};
    co_return LinkApproved{Session{QLatin1String(DemoAuthApi::accessToken), QLatin1String(DemoAuthApi::refreshToken),
                                   std::nullopt, std::nullopt, false}};
}

QCoro::Task<LinkPreview> DemoDeviceLinkApi::previewLink(std::optional<QString>, std::optional<QString>) {
    co_return LinkPreview{QLatin1String(linkId), QStringLiteral("Orvel windows"), QStringLiteral("Казань")};
}

QCoro::Task<> DemoDeviceLinkApi::answerLink(QString, bool) { co_return; }

}  // namespace orvel::account
