/*
 * Checks how LiveAccountApi and PushRegistrar turn calls into HTTP requests and answers into
 * values, against the test backend. Each test sets a route's answer, awaits the call, then
 * compares the result and, for writes, the recorded request. Setting a route again changes the
 * answer for the calls that follow. The cases separate odd data that is tolerated, with defaults
 * or skipped rows, from data that fails the whole call as "bad_response".
 */
#include "AccountWorld.h"

#include "account/api/LiveAccountApi.h"
#include "account/api/PushRegistrar.h"

namespace orvel::test {
namespace {

using account::AccountProfile;
using account::InviteSummary;
using account::LinkedDevice;
using account::PushRegistrar;
using account::PushTokenMap;

class LiveAccount : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list: the backend must come
    // first, since the client reads its origin, and the API last, since it takes the client.
    LiveAccount() : client(backendClient(backend)), api(client, [] { return QStringLiteral("ru"); }) {}
    void answer(const char* method, const char* path, TestResponse response) {
        backend.http().route(method, path, std::move(response));
    }
    QList<RecordedRequest> requests() { return backend.http().requests(); }

    TestBackend backend;
    std::shared_ptr<data::ApiClient> client;
    account::LiveAccountApi api;
};

TEST_F(LiveAccount, ProfileIsReadAndNamedOverTheMeEndpoint) {
    // A null phone becomes an empty string, while the absent username becomes nullopt.
    answer("GET", "/id/v1/me", TestResponse::json(200, {{"user_id", "u1"}, {"name", "Ира"}, {"phone", nullptr}}));
    EXPECT_EQ(awaitTask(api.me()),
              AccountProfile({QStringLiteral("Ира"), QString(), QStringLiteral("u1"), std::nullopt}));

    answer("GET", "/id/v1/me", TestResponse::json(200, {{"user_id", "u1"}, {"username", 42}}));
    EXPECT_EQ(apiFailureOf(api.me()).code(), QStringLiteral("bad_response")) << "a number where a string belongs";

    // The answer holds no profile field at all, yet the call succeeds: updating the name does not
    // depend on the body that comes back.
    answer("PATCH", "/id/v1/me", TestResponse::json(200, {{"anything", true}}));
    awaitTask(api.updateName(QStringLiteral("Ира Ким")));
    const RecordedRequest patch = requests().last();
    EXPECT_EQ(patch.method, "PATCH");
    EXPECT_EQ(patch.path, "/id/v1/me");
    EXPECT_EQ(patch.json(), TestJson({{"name", "Ира Ким"}}));
}

TEST_F(LiveAccount, DeviceListReadsOnlyWhatItCan) {
    struct Case {
        const char* name;
        TestResponse response;
        QList<LinkedDevice> expected;
    };
    const QDateTime seen = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);
    // Each case must yield a list and not an error. An object under "data" gives an empty list, a
    // bare array is read like one under "data", and the number 7 among the devices is skipped. The
    // text "true" does not count as primary, and an unreadable date leaves lastSeen unset without
    // losing the device.
    const Case cases[] = {
        {"data is an object", TestResponse::json(200, {{"data", {{"device_id", "x"}}}}), {}},
        {"bare array with a sparse device and a number",
         TestResponse::json(200, TestJson::array({{{"device_id", "d1"}}, 7})),
         {LinkedDevice{QStringLiteral("d1"), QString(), QString(), false, std::nullopt}}},
        {"full device, text primary, bad date",
         TestResponse::json(200, {{"data",
                                   {{{"device_id", "a"},
                                     {"platform", "web"},
                                     {"name", "Chrome"},
                                     {"primary", "true"},
                                     {"last_seen", "yesterday"}},
                                    {{"device_id", "b"},
                                     {"platform", "ios"},
                                     {"name", "iPhone"},
                                     {"primary", true},
                                     {"last_seen", "2026-03-01T10:00:00Z"}}}}}),
         {LinkedDevice{QStringLiteral("a"), QStringLiteral("web"), QStringLiteral("Chrome"), false, std::nullopt},
          LinkedDevice{QStringLiteral("b"), QStringLiteral("ios"), QStringLiteral("iPhone"), true, seen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer("GET", "/id/v1/devices", c.response);
        EXPECT_EQ(awaitTask(api.listDevices()), c.expected);
    }
    // Unlike a bad date or primary flag, a number as the platform fails the whole list.
    answer("GET", "/id/v1/devices", TestResponse::json(200, {{"data", {{{"device_id", "a"}, {"platform", 3}}}}}));
    EXPECT_EQ(apiFailureOf(api.listDevices()).code(), QStringLiteral("bad_response"));
}

TEST_F(LiveAccount, RevokeChecksTheIdBeforeItGoesIntoThePath) {
    answer("DELETE", "/id/v1/devices/*", TestResponse::json(200, TestJson::object()));
    // 60 letters and the 4 characters of "-0F9" make 64, the longest id accepted; it also covers a
    // hyphen, digits and both letter cases.
    const QString longest = QString(60, QLatin1Char('a')) + QStringLiteral("-0F9");
    ASSERT_EQ(longest.size(), 64);
    awaitTask(api.revokeDevice(longest));
    ASSERT_EQ(requests().size(), 1);
    EXPECT_EQ(requests().last().method, "DELETE");
    EXPECT_EQ(requests().last().path, "/id/v1/devices/" + longest.toLatin1());
    EXPECT_TRUE(requests().last().body.isEmpty());

    // The refused ids hold a slash, a path step, a 65th character, nothing at all, a trailing
    // newline, a query, or letters that are not hexadecimal. Any of the separators would change
    // the path if it were pasted in.
    for (const QString& bad : {QStringLiteral("ab/cd"), QStringLiteral("../me"), QString(longest + QLatin1Char('a')),
                               QString(), QStringLiteral("abc\n"), QStringLiteral("abc?x=1"), QStringLiteral("zz")}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            awaitTask(api.revokeDevice(bad));
            ADD_FAILURE() << "refused ids raise";
        } catch (const std::invalid_argument& e) {
            // The exception must name the argument, so that it is told apart from another
            // invalid_argument.
            EXPECT_NE(std::string(e.what()).find("deviceId"), std::string::npos);
        }
    }
    // The one request is the accepted revoke above.
    EXPECT_EQ(requests().size(), 1) << "nothing was sent for a refused id";
}

TEST_F(LiveAccount, InvitesCountAnyNumberAndSkipOddRows) {
    // Three rows go in and two come out: the text "junk" is skipped, while the object with wrongly
    // typed fields stays, with a false `used`, no date and an empty phone. The count 2.7 is cut to
    // 2, and the missing total reads as 0.
    answer("GET", "/id/v1/invites",
           TestResponse::json(
               200, {{"invites",
                      {{{"phone_masked", "+7 916 ***-**-21"}, {"used", true}, {"created_at", "2026-01-02T03:04:05Z"}},
                       "junk",
                       {{"used", "yes"}, {"created_at", 5}}}},
                     {"invites_left", 2.7}}));
    const InviteSummary summary = awaitTask(api.listInvites());
    ASSERT_EQ(summary.invites.size(), 2);
    EXPECT_EQ(summary.invites[0].phoneMasked, QStringLiteral("+7 916 ***-**-21"));
    EXPECT_TRUE(summary.invites[0].used);
    EXPECT_TRUE(summary.invites[0].createdAt);
    EXPECT_EQ(summary.invites[1], account::SentInvite({std::nullopt, QString(), false}));
    EXPECT_EQ(summary.left, 2);
    EXPECT_EQ(summary.total, 0);

    answer("GET", "/id/v1/invites", TestResponse::json(200, {{"invites", {{"a", 1}}}, {"invites_total", "5"}}));
    EXPECT_EQ(apiFailureOf(api.listInvites()).code(), QStringLiteral("bad_response"));

    // The answer to a send carries only the remaining count, which is what sendInvite returns.
    answer("POST", "/id/v1/invites", TestResponse::json(200, {{"invites_left", 3}}));
    EXPECT_EQ(awaitTask(api.sendInvite(QStringLiteral("+79161234567"))), 3);
    EXPECT_EQ(requests().last().json(), TestJson({{"phone", "+79161234567"}}));

    answer("POST", "/id/v1/invites", TestResponse::json(409, {{"error", {{"code", "no_invites_left"}}}}));
    EXPECT_EQ(apiFailureOf(api.sendInvite(QStringLiteral("+79161234567"))).code(), QStringLiteral("no_invites_left"));
}

TEST(PushRegistration, SendsEachNewMapOnce) {
    TestBackend backend;
    int putStatus = 200;
    // The route reads `putStatus` by reference at each request, so the test can make the next PUT
    // fail or succeed without a new route.
    backend.http().route("PUT", "/id/v1/devices/me/push",
                         [&](const RecordedRequest&) { return TestResponse::json(putStatus, TestJson::object()); });
    std::optional<PushTokenMap> current = PushTokenMap{{QStringLiteral("fcm"), QStringLiteral("t1")}};
    // The registrar asks this source when registerPushToken() gets no map; `current` is read anew
    // each time, so changing it changes what the source offers.
    PushRegistrar registrar(backendClient(backend), [&]() -> QCoro::Task<std::optional<PushTokenMap>> {
        co_return std::optional<PushTokenMap>(current);
    });
    const auto puts = [&] { return backend.http().requestsTo("/id/v1/devices/me/push"); };

    EXPECT_TRUE(awaitTask(registrar.registerPushToken()));
    EXPECT_EQ(puts().last().json(), TestJson({{"push", {{"fcm", "t1"}}}}));
    // False means that nothing was registered by this call, whether the map was already sent, the
    // PUT failed or there was no token.
    EXPECT_FALSE(awaitTask(registrar.registerPushToken())) << "the same map is not sent again";
    EXPECT_EQ(puts().size(), 1);

    const PushTokenMap next{{QStringLiteral("fcm"), QStringLiteral("t2")},
                            {QStringLiteral("apns"), QStringLiteral("x")}};
    putStatus = 503;
    EXPECT_FALSE(awaitTask(registrar.registerPushToken(next)));
    EXPECT_EQ(registrar.lastSent(), *current) << "a failed PUT keeps the last sent map";
    putStatus = 200;
    EXPECT_TRUE(awaitTask(registrar.registerPushToken(next)));
    // One PUT for the first map, one that failed with 503 and one repeat of it make 3. The repeat
    // goes out because only a successful PUT updates lastSent().
    EXPECT_EQ(puts().size(), 3);
    EXPECT_EQ(puts().last().json(), TestJson({{"push", {{"apns", "x"}, {"fcm", "t2"}}}}));

    // Neither an empty map nor the absence of one reaches the backend, so the count stays at 3.
    current = PushTokenMap{};
    EXPECT_FALSE(awaitTask(registrar.registerPushToken()));
    current = std::nullopt;
    EXPECT_FALSE(awaitTask(registrar.registerPushToken()));
    EXPECT_EQ(puts().size(), 3);

    // An empty source is enough here because the map is passed in. The memory of the last sent map
    // belongs to each registrar, so this one sends a map the backend has already received.
    PushRegistrar fresh(backendClient(backend), {});
    EXPECT_TRUE(awaitTask(fresh.registerPushToken(next))) << "a new registrar sends once again";
}

}  // namespace
}  // namespace orvel::test
