/*
 * Feeds small JSON bodies to the sign-in parsers and compares the structs or the failure codes
 * that come out. Required tokens and ids raise an ApiException when they are missing, empty or of
 * the wrong type, while optional fields fall back to a default. The verify parser also picks the
 * result type from "next", so its tests look at which alternative the outcome holds.
 */
#include <gtest/gtest.h>

#include "account/signin/SignInParsers.h"
#include "data/net/ApiException.h"
#include "support/QtPrinters.h"

namespace orvel::account {

using data::ApiException;
using data::Json;

namespace {

const QString ru = QStringLiteral("ru");

// Turns a parser failure into a comparable string. The marker for no failure differs from the
// codes expected here, so a parser that wrongly accepts a body fails the comparison. Other
// exception types are not caught and fail the test themselves.
QString failureCode(const std::function<void()>& read) {
    try {
        read();
    } catch (const ApiException& e) {
        return e.code();
    }
    return QStringLiteral("(no failure)");
}

TEST(SignInParsers, StartAnswerClampsTheCodeLengthAndReadsTheChannel) {
    struct Case {
        Json body;
        int codeLength;
        const char* channel;
    };
    // The length is held within 4 to 8: 2 and -40 become 4, 12 becomes 8, and 5.9 is cut to 5. A
    // missing or non-numeric length gives 6. The value 1e300 has to be limited before it is
    // narrowed, because converting a double outside the int range is undefined. Only the exact
    // text "call" selects a call; "voice", "CALL" and null all give "sms".
    const Case cases[] = {
        {{{"challenge_id", "c"}, {"code_length", 2}, {"channel", "call"}}, 4, "call"},
        {{{"challenge_id", "c"}, {"code_length", 12}, {"channel", "sms"}}, 8, "sms"},
        {{{"challenge_id", "c"}}, 6, "sms"},
        {{{"challenge_id", "c"}, {"code_length", 5.9}, {"channel", "voice"}}, 5, "sms"},
        {{{"challenge_id", "c"}, {"code_length", "5"}, {"channel", nullptr}}, 6, "sms"},
        {{{"challenge_id", "c"}, {"code_length", 1e300}, {"channel", "CALL"}}, 8, "sms"},
        {{{"challenge_id", "c"}, {"code_length", -40}}, 4, "sms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.dump());
        const PhoneStart start = parsePhoneStart(c.body, ru);
        EXPECT_EQ(start.challengeId, QStringLiteral("c"));
        EXPECT_EQ(start.codeLength, c.codeLength);
        EXPECT_EQ(start.channel, QLatin1String(c.channel));
    }
    // A missing, an empty and a non-string challenge id are refused alike.
    for (const Json& bad : {Json::object(), Json({{"challenge_id", ""}}), Json({{"challenge_id", 7}})})
        EXPECT_EQ(failureCode([&] { parsePhoneStart(bad, ru); }), QStringLiteral("bad_response")) << bad.dump();
}

TEST(SignInParsers, SessionNeedsBothTokensAndKeepsOnlyRealIds) {
    const Session s = parseSession(
        {{"access_token", "a"}, {"refresh_token", "r"}, {"user_id", ""}, {"device_id", "d"}, {"is_new", true}}, ru);
    EXPECT_EQ(s.accessToken, QStringLiteral("a"));
    EXPECT_EQ(s.refreshToken, QStringLiteral("r"));
    EXPECT_EQ(s.userId, std::nullopt) << "an empty user id is no user id";
    EXPECT_EQ(s.deviceId, QStringLiteral("d"));
    EXPECT_TRUE(s.isNew);
    EXPECT_FALSE(s.identity()) << "one id is no identity";

    // Optional fields of the wrong type do not fail the session: the string "true" does not count
    // as true, and a numeric user id is dropped.
    EXPECT_FALSE(parseSession({{"access_token", "a"}, {"refresh_token", "r"}, {"is_new", "true"}}, ru).isNew);
    EXPECT_FALSE(parseSession({{"access_token", "a"}, {"refresh_token", "r"}, {"user_id", 5}}, ru).userId);

    // One good token is not enough, whichever of the two is missing, empty or not a string.
    for (const Json& bad : {Json({{"access_token", "a"}, {"refresh_token", ""}}), Json({{"access_token", "a"}}),
                            Json({{"access_token", 1}, {"refresh_token", "r"}})})
        EXPECT_EQ(failureCode([&] { parseSession(bad, ru); }), QStringLiteral("bad_response")) << bad.dump();
}

TEST(SignInParsers, VerifyAnswerFollowsNext) {
    // Here the token is taken from the body, the position 7.8 is cut to 7, and the status "ready"
    // sets the last field.
    const SignInOutcome ticket = parseVerifyOutcome(
        {{"next", "waitlist"}, {"waitlist_token", "w1"}, {"position", 7.8}, {"eta_hours", 30}, {"status", "ready"}},
        ru);
    ASSERT_TRUE(std::holds_alternative<WaitlistTicket>(ticket));
    EXPECT_EQ(std::get<WaitlistTicket>(ticket), WaitlistTicket({QStringLiteral("w1"), 7, 30, true}));

    // A null "next" is treated like an absent one, so the body is read as a session.
    const SignInOutcome session =
        parseVerifyOutcome({{"next", nullptr}, {"access_token", "a"}, {"refresh_token", "r"}}, ru);
    EXPECT_TRUE(std::holds_alternative<Session>(session));

    EXPECT_EQ(failureCode([] { parseVerifyOutcome({{"next", "waitlist"}}, ru); }), QStringLiteral("bad_response"));
    EXPECT_EQ(failureCode([] {
                  parseVerifyOutcome({{"access_token", "a"}, {"refresh_token", ""}}, ru);
              }),
              QStringLiteral("bad_response"));
    // Caught by hand because the status and the message matter here too. The message follows the
    // language argument, and the status is 0 although no HTTP answer is involved.
    try {
        parseVerifyOutcome({{"next", "totp"}}, QStringLiteral("en"));
        ADD_FAILURE() << "another next step must fail";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.code(), QStringLiteral("next_step"));
        EXPECT_EQ(e.message(), QStringLiteral("A second sign-in step is needed — it's coming in the next version."));
    }
    // A "next" that is not a string counts as an unknown step, not as an absent one.
    EXPECT_EQ(failureCode([] { parseVerifyOutcome({{"next", 1}}, ru); }), QStringLiteral("next_step"));
}

TEST(SignInParsers, TicketTakesTheTokenInHand) {
    // The token passed in wins over the one in the body; the missing numbers become 0.
    const WaitlistTicket t =
        parseWaitlistTicket({{"waitlist_token", "other"}, {"status", "waiting"}}, QStringLiteral("mine"));
    EXPECT_EQ(t, WaitlistTicket({QStringLiteral("mine"), 0, 0, false}));
}

}  // namespace
}  // namespace orvel::account
