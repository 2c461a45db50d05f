/*
 * Drives sign-in by phone against scripted HTTP answers, after two table-like checks of how
 * numbers are read and shown. A number leads to a challenge, and a code then leads either to a
 * session or to a waitlist ticket, which is rechecked until it can be claimed. The fixture takes
 * the flow to one of these stages and empties the recorded states, so a test sees just the states
 * its own calls publish. Answers are set before the call that needs them, and a later answer for
 * the same path replaces the earlier one. Held answers open a gap in which a second call or
 * another sign-in can happen.
 */
#include "AccountWorld.h"

#include "account/session/PhoneNumber.h"

namespace orvel::test {
namespace {

using account::formatRuPhone;
using account::normalizeRuPhone;
using account::WaitlistTicket;

// What counts is the number of ASCII digits once everything else is dropped. Ten digits get +7 in
// front; eleven pass if the first is 7 or 8, and that digit becomes +7. So "8 (916) 123-45-67" is
// read as 89161234567 and gives +79161234567, while twelve digits give nothing.
TEST(RuPhone, NormalisesTypedNumbers) {
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"8 (916) 123-45-67", "+79161234567"},
        {"+7 916 123 45 67", "+79161234567"},
        {"79161234567", "+79161234567"},
        {"9161234567", "+79161234567"},
        {"12345", std::nullopt},
        {"", std::nullopt},
        {"59161234567", std::nullopt},     // eleven digits not starting with 7 or 8
        {"8 8 9161234567", std::nullopt},  // twelve digits
        {"+7 (916) abc 123-45-67", "+79161234567"},
        {"٩١٦١٢٣٤٥٦٧", std::nullopt},  // non-ASCII digits are not taken
    };
    for (const auto& [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        // The typed text is read as UTF-8 because one row holds non-ASCII digits; the expected
        // numbers are plain ASCII, so Latin-1 is enough for them.
        const std::optional<QString> out = normalizeRuPhone(QString::fromUtf8(typed));
        EXPECT_EQ(out, expected ? std::optional<QString>(QLatin1String(*expected)) : std::nullopt);
    }
}

// Twelve characters are the plus, the 7 and ten digits. Five or thirteen come back unchanged, and
// a missing number becomes an empty string.
TEST(RuPhone, FormatsTwelveCharacterNumbersOnly) {
    EXPECT_EQ(formatRuPhone(QStringLiteral("+79161234567")), QStringLiteral("+7 916 123-45-67"));
    EXPECT_EQ(formatRuPhone(std::nullopt), QString());
    EXPECT_EQ(formatRuPhone(QStringLiteral("+7916")), QStringLiteral("+7916"));
    EXPECT_EQ(formatRuPhone(QStringLiteral("+791612345678")), QStringLiteral("+791612345678"));
}

// The start route answers with 6 digits and "sms", which differ from the step's own defaults of 4
// and "call". A test can thus tell whether a value came from the server or was reset.
class PhoneFlow : public AccountWorld {
protected:
    void SetUp() override {
        AccountWorld::SetUp();
        startSettled();
        route("POST", "/id/v1/auth/phone/start",
              TestResponse::json(200, {{"challenge_id", "ch-1"}, {"code_length", 6}, {"channel", "sms"}}));
    }
    // Clears the recorded states last, so the busy step and the code step of this preparation do
    // not count in the test. The ASSERT leaves just this helper.
    void toCodeEntry() {
        awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567")));
        ASSERT_EQ(phoneStep().challengeId, QStringLiteral("ch-1"));
        states.clear();
    }
    // The verify request can succeed without a session: an answer whose "next" is "waitlist"
    // brings a ticket in place of tokens.
    void toWaitlist() {
        toCodeEntry();
        route("POST", "/id/v1/auth/phone/verify",
              TestResponse::json(
                  200, {{"next", "waitlist"}, {"waitlist_token", "wt-1"}, {"position", 12}, {"eta_hours", 30}}));
        awaitTask(auth().verifyCode(QStringLiteral("123456")));
        ASSERT_TRUE(phoneStep().waitlist);
        states.clear();
    }
    // Builds an expected step; fields not given here keep their defaults, so a comparison also
    // catches a field that should have been cleared.
    static AuthPhoneStep step(std::optional<QString> phone, bool busy) {
        AuthPhoneStep s;
        s.phone = std::move(phone);
        s.busy = busy;
        return s;
    }
};

// Comparing the whole list of states proves the order and that nothing else was published: first
// the busy step with the normalised number, then the step with the challenge.
TEST_F(PhoneFlow, StartSendsTheNormalisedNumberAndPublishesTheBusyStepFirst) {
    states.clear();
    awaitTask(auth().startPhoneSignIn(QStringLiteral("8 (916) 123-45-67")));
    const auto starts = requestsTo("/id/v1/auth/phone/start");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts.first().json(), TestJson({{"phone", "+79161234567"}, {"channel_pref", "call"}, {"locale", "ru"}}));
    AuthPhoneStep code = step(QStringLiteral("+79161234567"), false);
    code.challengeId = QStringLiteral("ch-1");
    code.codeLength = 6;
    code.channel = QStringLiteral("sms");
    EXPECT_EQ(states, std::vector<AuthState>({step(QStringLiteral("+79161234567"), true), code}));

    // The second argument switches the preferred channel from "call" to "sms". The call is made
    // from code entry, so asking again is possible while a challenge is open.
    awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567"), true));
    EXPECT_EQ(requestsTo("/id/v1/auth/phone/start").last().json()["channel_pref"], "sms");
}

// The rejected text is not kept in the step: apart from the error it equals the empty one.
TEST_F(PhoneFlow, BadNumberShowsTheNumberErrorAndSendsNothing) {
    awaitTask(auth().startPhoneSignIn(QStringLiteral("12345")));
    AuthPhoneStep expected = AuthPhoneStep::empty();
    expected.error = QStringLiteral("Проверьте номер: 10 цифр после +7.");
    EXPECT_EQ(state(), AuthState(expected));
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/start").isEmpty());
}

// The server's own message is shown, and the number stays in its normalised form so that the user
// can try again.
TEST_F(PhoneFlow, StartFailureKeepsTheNumberWithTheErrorText) {
    route("POST", "/id/v1/auth/phone/start",
          TestResponse::json(429, {{"error", {{"code", "rate_limited"}, {"message", "Слишком часто"}}}}));
    awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567")));
    AuthPhoneStep expected = step(QStringLiteral("+79161234567"), false);
    expected.error = QStringLiteral("Слишком часто");
    EXPECT_EQ(state(), AuthState(expected));
}

// Not even a busy state is published, since without a challenge id there is nothing to send.
TEST_F(PhoneFlow, VerifyWithoutAChallengeDoesNothing) {
    states.clear();
    awaitTask(auth().verifyCode(QStringLiteral("1234")));
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/verify").isEmpty());
}

TEST_F(PhoneFlow, VerifiedCodeSignsInWithTheSessionsNewFlag) {
    toCodeEntry();
    route("POST", "/id/v1/auth/phone/verify",
          sessionAnswer("a1", "r1", {{"user_id", "u1"}, {"device_id", "d1"}, {"is_new", true}}));
    awaitTask(auth().verifyCode(QStringLiteral("  123456 ")));
    const auto verify = requestsTo("/id/v1/auth/phone/verify");
    ASSERT_EQ(verify.size(), 1);
    EXPECT_EQ(verify.first().json()["code"], "123456") << "surrounding blanks are trimmed";
    EXPECT_EQ(verify.first().json()["challenge_id"], "ch-1");
    // Checked with ASSERT because the lines below index both entries.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(account::phoneStepOf(states[0])->busy);
    // The busy step keeps the challenge, the length and the channel, so the code screen has the
    // same data while the request runs.
    EXPECT_EQ(states[0], AuthState([] {
                  AuthPhoneStep s = step(QStringLiteral("+79161234567"), true);
                  s.challengeId = QStringLiteral("ch-1");
                  s.codeLength = 6;
                  s.channel = QStringLiteral("sms");
                  return s;
              }()));
    // The flag comes from "is_new" in the answer and tells a new user from a returning one.
    EXPECT_EQ(states[1], AuthState(AuthSignedIn{true}));
    EXPECT_EQ(storedAccess(), QStringLiteral("a1"));
    EXPECT_EQ(storedRefresh(), QStringLiteral("r1"));
    EXPECT_EQ(settings->readIdentity(), Identity({QStringLiteral("u1"), QStringLiteral("d1")}));
}

// With the challenge kept, another code can be tried without asking for a new one.
TEST_F(PhoneFlow, VerifyFailureKeepsTheChallengeWithTheErrorText) {
    toCodeEntry();
    route("POST", "/id/v1/auth/phone/verify",
          TestResponse::json(400, {{"error", {{"code", "bad_code"}, {"message", "Неверный код"}}}}));
    awaitTask(auth().verifyCode(QStringLiteral("000000")));
    const AuthPhoneStep s = phoneStep();
    EXPECT_EQ(s.challengeId, QStringLiteral("ch-1"));
    EXPECT_EQ(s.codeLength, 6);
    EXPECT_FALSE(s.busy);
    EXPECT_EQ(s.error, QStringLiteral("Неверный код"));
}

// Length and channel fall back from the server's 6 and "sms" to 4 and "call", as they belonged to
// the dropped challenge; the number stays.
TEST_F(PhoneFlow, WaitlistTicketDropsTheChallenge) {
    toWaitlist();
    const AuthPhoneStep s = phoneStep();
    EXPECT_EQ(s.waitlist, WaitlistTicket({QStringLiteral("wt-1"), 12, 30, false}));
    EXPECT_FALSE(s.challengeId);
    EXPECT_EQ(s.codeLength, 4);
    EXPECT_EQ(s.channel, QStringLiteral("call"));
    EXPECT_EQ(s.phone, QStringLiteral("+79161234567"));
}

// The first recheck moves the place from 12 to 3 and the wait from 30 to 2 under the same token,
// which travels in a header and not in the body. The second finds the ticket ready and claims it
// within the same call.
TEST_F(PhoneFlow, RecheckFollowsTheTicketUntilItIsClaimed) {
    toWaitlist();
    route("GET", "/id/v1/waitlist/status",
          TestResponse::json(200, {{"position", 3}, {"eta_hours", 2}, {"status", "waiting"}}));
    awaitTask(auth().recheckWaitlist());
    const auto status = requestsTo("/id/v1/waitlist/status");
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.first().header("x-waitlist-token"), "wt-1");
    EXPECT_TRUE(status.first().body.isEmpty());
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(account::phoneStepOf(states[0])->busy);
    EXPECT_EQ(phoneStep().waitlist, WaitlistTicket({QStringLiteral("wt-1"), 3, 2, false}));

    route("GET", "/id/v1/waitlist/status", TestResponse::json(200, {{"status", "ready"}}));
    route("POST", "/id/v1/waitlist/claim", sessionAnswer("a9", "r9", {{"is_new", true}}));
    awaitTask(auth().recheckWaitlist());
    ASSERT_EQ(requestsTo("/id/v1/waitlist/claim").size(), 1);
    EXPECT_EQ(requestsTo("/id/v1/waitlist/claim").first().json()["waitlist_token"], "wt-1");
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));
    EXPECT_EQ(storedAccess(), QStringLiteral("a9"));
}

TEST_F(PhoneFlow, RecheckWhileBusyDoesNothing) {
    toWaitlist();
    TestResponse held = TestResponse::json(200, {{"position", 1}});
    held.holdHead = true;
    route("GET", "/id/v1/waitlist/status", held);
    // The busy flag is set before the call first waits, so it can be checked at once, without the
    // request having arrived.
    Watched<void> first(auth().recheckWaitlist());
    ASSERT_TRUE(phoneStep().busy);
    // The answer is still held, so this call can return just because it gives up on seeing the
    // busy step. Had it waited for an answer, the test would hang here.
    awaitTask(auth().recheckWaitlist());
    ASSERT_TRUE(spinUntil([&] { return !requestsTo("/id/v1/waitlist/status").isEmpty(); }));
    backend.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return first.done(); }));
    EXPECT_EQ(requestsTo("/id/v1/waitlist/status").size(), 1);
}

// A server fault leaves the ticket in place with the error beside it. A 401 means the ticket is no
// longer accepted, so the flow goes back to an empty step with its own text.
TEST_F(PhoneFlow, RecheckFailuresKeepThePlaceOrStartOver) {
    toWaitlist();
    route("GET", "/id/v1/waitlist/status",
          TestResponse::json(503, {{"error", {{"code", "busy"}, {"message", "Занято"}}}}));
    awaitTask(auth().recheckWaitlist());
    EXPECT_EQ(phoneStep().error, QStringLiteral("Занято"));
    EXPECT_EQ(phoneStep().waitlist->waitlistToken, QStringLiteral("wt-1")) << "the old ticket stays";

    // The 401 also reaches the session hook; the flow's text must survive its clean-up.
    route("GET", "/id/v1/waitlist/status", TestResponse::json(401, {{"error", "expired"}}));
    awaitTask(auth().recheckWaitlist());
    // The hook runs apart from the recheck that was awaited. The wait is bounded and its result
    // ignored; the few event loop turns after it give the clean-up a chance to overwrite the text
    // before the state is compared.
    spinUntil([&] { return !auth().refreshing(); }, 1000);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    AuthPhoneStep expected = AuthPhoneStep::empty();
    expected.error = QStringLiteral("Войдите по номеру ещё раз — место в очереди сохранено.");
    EXPECT_EQ(state(), AuthState(expected));
}

TEST_F(PhoneFlow, BackToPhoneEntryStartsOver) {
    toCodeEntry();
    // The new step is returned as well as published.
    EXPECT_EQ(auth().backToPhoneEntry(), AuthPhoneStep::empty());
    EXPECT_EQ(state(), AuthState(AuthPhoneStep::empty()));
}

// Before sign-in the call leaves the phone step alone; afterwards it clears the flag for a new
// user and keeps the session.
TEST_F(PhoneFlow, ProfileSetupOnlyActsWhenSignedIn) {
    auth().finishProfileSetup();
    EXPECT_EQ(state(), AuthState(AuthPhoneStep::empty()));
    awaitTask(auth().completeSignIn(account::Session{QStringLiteral("a"), QStringLiteral("r"), {}, {}, true}));
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));
    auth().finishProfileSetup();
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));
}

// The computer-link screen may complete a sign-in while a phone request is still out.
TEST_F(PhoneFlow, LatePhoneResultDoesNotReplaceASession) {
    // The held answer carries a challenge that would lead to code entry. It is released after the
    // sign-in has completed, and the request must then end without publishing its step.
    TestResponse held = TestResponse::json(200, {{"challenge_id", "ch-2"}});
    held.holdHead = true;
    route("POST", "/id/v1/auth/phone/start", held);
    Watched<void> start(auth().startPhoneSignIn(QStringLiteral("9161234567")));
    awaitTask(auth().completeSignIn(account::Session{QStringLiteral("a"), QStringLiteral("r"), {}, {}, false}));
    ASSERT_TRUE(spinUntil([&] { return !requestsTo("/id/v1/auth/phone/start").isEmpty(); }));
    backend.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return start.done(); }));
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));
}

}  // namespace
}  // namespace orvel::test
