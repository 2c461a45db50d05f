/*
 * Calls the demo sign-in, account and device-link APIs as coroutines and compares their replies
 * with fixed sample values. The replies depend on earlier calls to the same object: challenge
 * numbers count up, a waitlist place turns ready, invites run out, a link is approved after enough
 * polls. So the tests that use an API build a fresh one, and the order of calls inside a test
 * matters. awaitTask runs a call to its end, and failureOf turns an expected ApiException into a
 * value whose status, code and message can be compared.
 */
#include <gtest/gtest.h>

#include "data/demo/DemoAccountTwins.h"
#include "data/net/ApiException.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/QtPrinters.h"

using namespace orvel;
using namespace orvel::test;

namespace {

// Runs the task to its end and returns a copy of the ApiException it threw, which outlives the
// catch block. Other exception types pass through to the test. A task that succeeds is recorded as
// a failure here, and the status -1 returned then matches no status the callers expect.
template <typename T>
ApiException failureOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    ADD_FAILURE() << "no ApiException";
    return ApiException(-1, {}, {});
}

TEST(DemoAuth, ChallengesCountUpAndTheCodeDecidesTheOutcome) {
    DemoAuthApi auth;
    // The second round alone asks with true, so the channel must follow the flag of its own call
    // while the id goes on counting: call 1, sms 2, call 3.
    for (int n = 1; n <= 3; ++n) {
        const PhoneChallenge c = awaitTask(auth.startPhone("+79161234567", n == 2));
        EXPECT_EQ(c.challengeId, QStringLiteral("demo-challenge-%1").arg(n));
        EXPECT_EQ(c.channel, n == 2 ? "sms" : "call");
        EXPECT_EQ(c.codeLength, 4);
    }
    // One digit short, one too many, a letter, nothing, and the accepted 0582 behind a space: the
    // code is not trimmed before it is checked.
    for (const char* bad : {"058", "05821", "05a2", "", " 0582"}) {
        const ApiException e = failureOf(auth.verifyPhone("x", QString::fromLatin1(bad)));
        EXPECT_EQ(e.status(), 400) << bad;
        EXPECT_EQ(e.code(), "bad_code") << bad;
        EXPECT_EQ(e.message(), "Код — 4 цифры.");
    }
    // 0582 is well formed but leads to the waitlist, not to a session. The ASSERT has to come
    // first, since std::get throws when the variant holds the other type.
    const SignInOutcome wait = awaitTask(auth.verifyPhone("x", "0582"));
    ASSERT_TRUE(std::holds_alternative<WaitlistTicket>(wait));
    EXPECT_EQ(std::get<WaitlistTicket>(wait).position, 128);
    EXPECT_EQ(std::get<WaitlistTicket>(wait).etaHours, 20);
    EXPECT_FALSE(std::get<WaitlistTicket>(wait).ready);

    struct Case {
        const char* code;
        bool isNew;
    };
    // Of these codes 0927 alone opens a new account. The challenge id was never handed out by
    // startPhone, so the outcome rests on the code.
    for (const Case c : {Case{"0927", true}, Case{"1234", false}, Case{"0000", false}}) {
        const SignInOutcome outcome = awaitTask(auth.verifyPhone("ignored", QString::fromLatin1(c.code)));
        ASSERT_TRUE(std::holds_alternative<Session>(outcome)) << c.code;
        const Session& s = std::get<Session>(outcome);
        EXPECT_EQ(s.isNew, c.isNew) << c.code;
        EXPECT_EQ(s.accessToken, "vexa");
        EXPECT_EQ(s.refreshToken, "mock-rotator");
        EXPECT_FALSE(s.userId) << "a twin session stores no identity";
        EXPECT_FALSE(s.deviceId);
    }
    // The language comes from a callback; without one, as above, the same error is in Russian.
    DemoAuthApi english([] { return QStringLiteral("en"); });
    EXPECT_EQ(failureOf(english.verifyPhone("x", "1")).message(), "The code is 4 digits.");
}

TEST(DemoAuth, WaitlistReportsAPlaceOnceThenLetsIn) {
    DemoAuthApi auth;
    const WaitlistTicket first = awaitTask(auth.waitlistStatus("tok"));
    EXPECT_EQ(first, (WaitlistTicket{"tok", 96, 15, false}));
    // Asked twice more to show that a ready ticket stays ready and does not go back to a place in
    // the queue.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(awaitTask(auth.waitlistStatus("tok")), (WaitlistTicket{"tok", 0, 0, true}));
    EXPECT_TRUE(awaitTask(auth.claimWaitlist("tok")).isNew);
    EXPECT_FALSE(awaitTask(auth.refresh("mock-rotator")).isNew);
}

TEST(DemoAccount, SampleAccountWithDevicesAndInvites) {
    FakeTime time;
    DemoAccountApi account(time);
    const AccountProfile me = awaitTask(account.me());
    EXPECT_EQ(me.userId, "me");
    EXPECT_EQ(me.phone, "+79123456789");
    EXPECT_FALSE(me.name.isEmpty());
    awaitTask(account.updateName(""));
    EXPECT_EQ(awaitTask(account.me()).name, "") << "no check of the name";

    std::vector<LinkedDevice> devices = awaitTask(account.listDevices());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (LinkedDevice{"this", "ios", "iPhone 13 Pro Max", true, time.now()}));
    EXPECT_EQ(devices[1], (LinkedDevice{"web", "web", "Веб, Chrome", false, time.now().addDays(-3)}));
    devices.clear();
    EXPECT_EQ(awaitTask(account.listDevices()).size(), 2u) << "the list is handed out as a copy";
    // Revoking an unknown id is no error and removes nothing, while the current device can be
    // revoked like the other, which leaves the list empty.
    awaitTask(account.revokeDevice("nobody"));
    EXPECT_EQ(awaitTask(account.listDevices()).size(), 2u);
    awaitTask(account.revokeDevice("web"));
    EXPECT_EQ(awaitTask(account.listDevices()).size(), 1u);
    awaitTask(account.revokeDevice("this"));
    EXPECT_TRUE(awaitTask(account.listDevices()).empty());

    InviteSummary invites = awaitTask(account.listInvites());
    ASSERT_EQ(invites.invites.size(), 1u);
    EXPECT_EQ(invites.invites[0].phoneMasked, "+7 916 ***-**-21");
    EXPECT_TRUE(invites.invites[0].used);
    EXPECT_EQ(invites.invites[0].createdAt, QDateTime(QDate(2026, 11, 10), QTime(0, 0)));
    EXPECT_EQ(invites.left, 4);
    EXPECT_EQ(invites.total, 5);
    // The reply is the number left after this invite: of 5 one is used, so four sends give 3, 2,
    // 1, 0 and the next is refused with 409. Repeating a phone number still costs an invite each
    // time.
    for (int left = 3; left >= 0; --left) EXPECT_EQ(awaitTask(account.sendInvite("+79031112233")), left);
    const ApiException none = failureOf(account.sendInvite("+79031112233"));
    EXPECT_EQ(none.status(), 409);
    EXPECT_EQ(none.code(), "no_invites_left");
    EXPECT_EQ(none.message(), "Приглашения закончились.");
    invites = awaitTask(account.listInvites());
    // One sample invite plus four sent; the refused one left no entry. The newest comes first.
    EXPECT_EQ(invites.invites.size(), 5u);
    EXPECT_EQ(invites.invites[0], (SentInvite{time.now(), "+7 903 ***-**-33", false}));
    EXPECT_EQ(invites.left, 0);
}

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
    // Two polls were pending, so these are the third and fourth: approval holds once it is given.
    for (int i = 0; i < 2; ++i) {
        const LinkPollResult approved = awaitTask(link.pollLink(ticket));
        ASSERT_TRUE(std::holds_alternative<LinkApproved>(approved));
        EXPECT_FALSE(std::get<LinkApproved>(approved).session.isNew);
    }
    // The text is not parsed: even garbage gives the sample preview.
    EXPECT_EQ(awaitTask(link.previewLink(QStringLiteral("garbage"), std::nullopt)),
              (LinkPreview{"demo-link", "Orvel windows", QStringLiteral("Казань")}));
    awaitTask(link.answerLink("demo-link", false));
}

TEST(DemoAccount, MaskedPhoneKeepsPrefixOperatorAndLastTwoDigits) {
    // The country code, the next three digits and the last two stay readable, so 9161234521 turns
    // into 916 and 21.
    EXPECT_EQ(maskInvitePhone("+79161234521"), "+7 916 ***-**-21");
    EXPECT_EQ(maskInvitePhone("+79990000007"), "+7 999 ***-**-07");
}

}  // namespace
