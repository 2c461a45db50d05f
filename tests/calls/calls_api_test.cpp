// The calls service client against the TLS test backend.

#include <gtest/gtest.h>

#include "calls/api/CallsApi.h"
#include "data/tls/NetPolicy.h"
#include "support/AwaitTask.h"
#include "support/TestBackend.h"

namespace orvel::calls {
namespace {

using test::TestResponse;
using Json = nlohmann::ordered_json;

// The backend is declared before the client, so it exists when the constructor asks for its origin
// and is destroyed after the client that talks to it.
class CallsApiTest : public ::testing::Test {
protected:
    CallsApiTest() {
        // The pins name the backend's own root certificate and the loopback host, which is what
        // lets the client complete a TLS handshake with a test server.
        auto pins = std::make_shared<const data::PinConfig>(QStringList{test::TestBackend::rootPem()},
                                                            QSet<QString>{QStringLiteral("127.0.0.1")});
        api = std::make_unique<CallsApi>(
            backend.httpsOrigin(),
            [this]() -> QCoro::Task<QString> {
                // Counting the reads lets a test show that a refused request never asked for the
                // token.
                ++tokenReads;
                co_return QStringLiteral("tok-42");
            },
            std::shared_ptr<data::HttpClient>(data::httpClientForPolicy(pins, backend.httpsOrigin())));
    }
    ~CallsApiTest() override { api->close(); }

    // The failure of a request the backend answers with `response`.
    CallsApiException failureOf(TestResponse response) {
        // Every call sets the same path again, so one test can go through many answers with the
        // same id.
        backend.http().route("GET", "/calls/v1/calls/abc", response);
        try {
            test::awaitTask(api->getCall(QStringLiteral("abc")));
        } catch (const CallsApiException& e) {
            return e;
        }
        ADD_FAILURE() << "the request succeeded";
        // Status 0 matches none of the expected statuses, so the caller's comparisons fail as
        // well.
        return CallsApiException(0, {});
    }

    test::TestBackend backend;
    std::unique_ptr<CallsApi> api;
    int tokenReads = 0;
};

TEST_F(CallsApiTest, AnswersThatAreNotAJsonObjectOr2xxBecomeCallsApiExceptions) {
    struct Case {
        TestResponse response;
        int status;
        const char* message;
    };
    // The message is the error key when that is a string; otherwise it is http_ plus the status.
    // An error that is an object therefore gives http_403, and a 200 whose body is an array or
    // invalid UTF-8 is still a failure, http_200.
    const Case cases[] = {
        {TestResponse::json(404, Json{{"error", "not_found"}}), 404, "not_found"},
        {TestResponse::text(502, "<html><body>Bad gateway</body></html>", "text/html"), 502, "http_502"},
        {TestResponse::json(403, Json{{"error", {{"code", "only_admins"}}}}), 403, "http_403"},
        {TestResponse::json(200, Json::array({1, 2})), 200, "http_200"},
        {TestResponse::text(200, "\xff\xfe{}", "application/json"), 200, "http_200"},
        // Nested deeper than any received JSON may be: not read at all.
        {TestResponse::text(404, R"({"error":"not_found","x":)" + QByteArray(300, '[') + QByteArray(300, ']') + "}",
                            "application/json"),
         404, "http_404"},
    };
    for (const Case& c : cases) {
        const CallsApiException e = failureOf(c.response);
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(failureOf(TestResponse::json(404, Json{{"error", "not_found"}})).toString(),
              QStringLiteral("CallsApiException(404, not_found)"));
}

TEST_F(CallsApiTest, BadIdsAreRefusedBeforeAnythingIsSent) {
    // Each character is allowed by itself, so these 65 are refused for their length alone.
    const QString tooLong(65, QLatin1Char('a'));
    // The trailing newline is listed because a pattern ending in $ commonly matches just before a
    // final line break and would let "abc\n" through.
    for (const QString& id :
         {QStringLiteral("ab_c"), tooLong, QString(), QStringLiteral("../x"), QStringLiteral("abc\n")}) {
        try {
            test::awaitTask(api->joinCall(id));
            ADD_FAILURE() << "accepted " << id.toStdString();
        } catch (const std::invalid_argument& e) {
            // The text has to name the argument, which ties the exception to the id check and not
            // to some other invalid argument.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("callId")));
        }
    }
    // An id of a direct chat is refused here, although createCall accepts the same form as its
    // conversation.
    for (const char* group : {"dm:a:b", "g1\n", ""})
        EXPECT_THROW(test::awaitTask(api->getGroupCall(QString::fromUtf8(group))), std::invalid_argument) << group;
    EXPECT_TRUE(backend.http().requests().isEmpty());
    EXPECT_EQ(tokenReads, 0);
}

TEST_F(CallsApiTest, RequestsCarryTheBearerAndJsonTypeAndCreateOmitsEmptyMembers) {
    const Json ticket = Json::parse(R"({"call_id":"ab-1","room":"r","kind":"audio","conversation_id":"dm:a:b",
        "created_by":"a","members":["a","b"],"livekit_url":"wss://m.test","token":"lk","identity":"a"})");
    backend.http().route("POST", "/calls/v1/calls", TestResponse::json(200, ticket));
    backend.http().route("GET", "/calls/v1/calls/ab-1", TestResponse::json(200, ticket));
    // An empty member list leaves the key out of the body, as the first dump below shows; the
    // second call names one member and has it.
    const CallTicket made = test::awaitTask(api->createCall(QStringLiteral("dm:a:b"), CallKind::audio, {}));
    EXPECT_EQ(made.call.members, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    test::awaitTask(api->createCall(QStringLiteral("g1"), CallKind::video, {QStringLiteral("b")}));
    test::awaitTask(api->getCall(QStringLiteral("ab-1")));
    const auto creates = backend.http().requestsTo("/calls/v1/calls");
    ASSERT_EQ(creates.size(), 2);
    EXPECT_EQ(creates[0].json().dump(), R"({"conversation_id":"dm:a:b","kind":"audio"})");
    EXPECT_EQ(creates[1].json().dump(), R"({"conversation_id":"g1","kind":"video","members":["b"]})");
    const auto gets = backend.http().requestsTo("/calls/v1/calls/ab-1");
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets[0].method, "GET");
    // The type is sent even though this GET has no body.
    EXPECT_EQ(gets[0].header("content-type"), "application/json");
    EXPECT_EQ(gets[0].header("authorization"), "Bearer tok-42");
    EXPECT_TRUE(gets[0].body.isEmpty());
    // Two creates and one get make three reads: the client asks for the token anew for each
    // request and does not keep it, so a renewed token takes effect at once.
    EXPECT_EQ(tokenReads, 3);
}

TEST_F(CallsApiTest, AGroupReplyFillsItsDefaultsAndRefusesMistypedMembers) {
    // The reply leaves out the limit and the start policy, which then read as 50 and "all". A null
    // mic counts as off.
    backend.http().route("GET", "/calls/v1/groups/g1/call", TestResponse::json(200, Json::parse(R"({"active":true,
        "participants":[{"user_id":"a","mic":true},{"user_id":"b","mic":null}]})")));
    const GroupCallState state = test::awaitTask(api->getGroupCall(QStringLiteral("g1")));
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.limit, 50);
    EXPECT_EQ(state.startPolicy, QStringLiteral("all"));
    ASSERT_EQ(state.participants.size(), 2u);
    EXPECT_TRUE(state.participants[0].microphoneOn);
    EXPECT_FALSE(state.participants[1].microphoneOn);
    backend.http().route("GET", "/calls/v1/groups/g2/call",
                         TestResponse::json(200, Json::parse(R"({"active":"yes"})")));
    // The string "yes" must not pass for true. Only the failure is checked, not its type.
    EXPECT_ANY_THROW(test::awaitTask(api->getGroupCall(QStringLiteral("g2"))));
}

}  // namespace
}  // namespace orvel::calls
