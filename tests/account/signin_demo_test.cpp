/*
 * Checks the demo sign-in twice: by calling DemoAuthApi directly, and through the whole sign-in
 * flow in demo mode. The code entered decides the outcome: 0582 leads to the waitlist, 0927 to a
 * new user, and 1234 to an existing one. The API object counts calls, so challenge ids and
 * waitlist answers depend on the order of calls on one object.
 */
#include "AccountWorld.h"

#include "account/signin/DemoAuthApi.h"

namespace orvel::test {
namespace {

using account::DemoAuthApi;
using account::Session;
using account::WaitlistTicket;

TEST(DemoSignIn, CodesDecideTheOutcome) {
    DemoAuthApi demo;
    struct Case {
        const char* code;
        bool waitlist;
        bool isNew;
    };
    for (const Case c : {Case{"0582", true, false}, Case{"0927", false, true}, Case{"1234", false, false}}) {
        SCOPED_TRACE(c.code);
        // No startPhone() call came before, so the challenge id "x" is made up; only the code
        // matters here.
        const account::SignInOutcome out = awaitTask(demo.verifyPhone(QStringLiteral("x"), QLatin1String(c.code)));
        if (c.waitlist) {
            // std::get throws if the outcome holds the other type, so a wrong kind of result fails
            // the test.
            const WaitlistTicket& t = std::get<WaitlistTicket>(out);
            EXPECT_EQ(t.waitlistToken.size(), 9);
            EXPECT_EQ(t.position, 128);
            EXPECT_EQ(t.etaHours, 20);
            EXPECT_FALSE(t.ready);
        } else {
            const Session& s = std::get<Session>(out);
            EXPECT_EQ(s.accessToken, QStringLiteral("vexa"));
            EXPECT_EQ(s.refreshToken, QStringLiteral("mock-rotator"));
            EXPECT_FALSE(s.userId);
            EXPECT_FALSE(s.deviceId);
            EXPECT_EQ(s.isNew, c.isNew);
        }
    }
    // These are too short, too long, with a letter, empty, and four digits plus a newline. The
    // last catches a pattern ending in $, which can match before a trailing newline.
    for (const char* bad : {"123", "12345", "12a4", "", "1234\n"}) {
        const data::ApiException e = apiFailureOf(demo.verifyPhone(QStringLiteral("x"), QLatin1String(bad)));
        EXPECT_EQ(e.status(), 400) << bad;
        EXPECT_EQ(e.code(), QStringLiteral("bad_code")) << bad;
        EXPECT_EQ(e.message(), QStringLiteral("Код — 4 цифры.")) << bad;
    }
}

TEST(DemoSignIn, CountersNumberChallengesAndLetTheSecondCheckIn) {
    DemoAuthApi demo;
    const account::PhoneStart first = awaitTask(demo.startPhone(QStringLiteral("+79161234567"), false));
    const account::PhoneStart second = awaitTask(demo.startPhone(QStringLiteral("+79161234567"), true));
    // The ids share a prefix and end in the call number, 1 and then 2. Dropping the last character
    // must therefore leave equal texts.
    EXPECT_TRUE(first.challengeId.endsWith(QLatin1Char('1')));
    EXPECT_TRUE(second.challengeId.endsWith(QLatin1Char('2')));
    EXPECT_EQ(first.challengeId.chopped(1), second.challengeId.chopped(1));
    EXPECT_EQ(first.channel, QStringLiteral("call"));
    EXPECT_EQ(second.channel, QStringLiteral("sms"));
    EXPECT_EQ(first.codeLength, 4);

    // The first check moves the place to 96 with 15 hours left, the second lets the user in, and
    // later checks keep that answer.
    EXPECT_EQ(awaitTask(demo.waitlistStatus(QStringLiteral("t"))),
              WaitlistTicket({QStringLiteral("t"), 96, 15, false}));
    EXPECT_EQ(awaitTask(demo.waitlistStatus(QStringLiteral("t"))), WaitlistTicket({QStringLiteral("t"), 0, 0, true}));
    EXPECT_EQ(awaitTask(demo.waitlistStatus(QStringLiteral("t"))), WaitlistTicket({QStringLiteral("t"), 0, 0, true}));
    EXPECT_TRUE(awaitTask(demo.claimWaitlist(QStringLiteral("t"))).isNew);
    EXPECT_FALSE(awaitTask(demo.refresh(QStringLiteral("r"))).isNew);
}

class DemoFlow : public AccountWorld {};

TEST_F(DemoFlow, WaitlistCodeQueuesThenLetsIn) {
    startSettled(Mode::demo);
    awaitTask(auth().startPhoneSignIn(QStringLiteral("+7 916 123-45-67")));
    awaitTask(auth().verifyCode(QStringLiteral("0582")));
    EXPECT_EQ(phoneStep().waitlist->position, 128);
    awaitTask(auth().recheckWaitlist());
    EXPECT_EQ(phoneStep().waitlist->position, 96);
    // This second check comes back ready. The flow then claims the place by itself, which signs
    // the user in as new.
    awaitTask(auth().recheckWaitlist());
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));
    EXPECT_EQ(storedAccess(), QStringLiteral("vexa"));
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/start").isEmpty());
}

}  // namespace
}  // namespace orvel::test
