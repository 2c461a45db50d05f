/*
 * Walks a device link through DemoDeviceLinkApi, from the ticket through polling to approval, then
 * preview and answer, and checks the session that demoLinkSession builds. The API object remembers
 * how often it was polled, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "data/demo/DemoDeviceLink.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

using namespace orvel;
using namespace orvel::test;

namespace {

TEST(DemoDeviceLink, ApprovedOnTheThirdPoll) {
    DemoDeviceLinkApi link;
    const LinkTicket ticket = awaitTask(link.startLink());
    EXPECT_EQ(ticket.linkId, "demo-link");
    EXPECT_EQ(ticket.linkToken, "trialPairKey__9f3c1e7a5b2d8046");
    EXPECT_EQ(ticket.code.size(), 8);
    EXPECT_EQ(ticket.pollSecret.size(), 1);
    EXPECT_EQ(ticket.expiresInMs, 120000);
    EXPECT_TRUE(std::holds_alternative<LinkPending>(awaitTask(link.pollLink(ticket))));
    EXPECT_TRUE(std::holds_alternative<LinkPending>(awaitTask(link.pollLink(ticket))));
    // Polls three and four: the approval is not used up by reading it.
    for (int i = 0; i < 2; ++i) {
        const LinkPollResult approved = awaitTask(link.pollLink(ticket));
        ASSERT_TRUE(std::holds_alternative<LinkApproved>(approved));
        EXPECT_FALSE(std::get<LinkApproved>(approved).session.isNew);
    }
    // The preview is the fixed sample, whatever text is passed in.
    EXPECT_EQ(awaitTask(link.previewLink(QStringLiteral("garbage"), std::nullopt)),
              (LinkPreview{"demo-link", "Orvel windows", QStringLiteral("Казань")}));
    awaitTask(link.answerLink("demo-link", false));
}

TEST(DemoDeviceLink, SessionCarriesTheDemoTokensAndNoIds) {
    // The argument ends up as isNew; the two empty optionals are the ids.
    EXPECT_EQ(demoLinkSession(true), (LinkSession{"vexa", "mock-rotator", std::nullopt, std::nullopt, true}));
}

}  // namespace
