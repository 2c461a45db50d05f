/*
 * Runs the live sign-in API against a fake HTTP backend and checks the bodies and headers it
 * sends, how a server error comes back, and how long a request waits for the push token map. The
 * fixture holds the backend, a fake clock and the client, and api() joins them with a push getter
 * into a LiveAuthApi. Routes are set first, then a task is awaited, then the recorded requests are
 * read back. The 3 s push limit is tested by moving the fake clock, with a source that suspends
 * until the test resumes it.
 */
#include <gtest/gtest.h>

#include "AccountWorld.h"
#include "account/signin/DeviceDescriptor.h"
#include "account/signin/LiveAuthApi.h"

namespace orvel::test {
namespace {

using account::LiveAuthApi;
using account::PushTokenGetter;
using account::PushTokenMap;

// A push source that answers when the test says so (or never).
struct SlowPushSource {
    // Read after the resume, not at the call, so a test can fill it in while the coroutine is
    // already suspended.
    std::optional<PushTokenMap> answer;
    // Null until a getter coroutine suspends. A second call overwrites it, so only the newest
    // suspended coroutine can be resumed from here.
    std::coroutine_handle<> waiting;
    struct Awaiter {
        SlowPushSource& source;
        // Suspends even when an answer is already set, so the getter cannot finish within the
        // call.
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> h) { source.waiting = h; }
        void await_resume() const {}
    };
    // The coroutine reaches the source through the closure's captured pointer, so both the source
    // and the stored getter must still exist when it is resumed.
    PushTokenGetter getter() {
        return [this]() -> QCoro::Task<std::optional<PushTokenMap>> {
            Awaiter awaiter{*this};  // named (GCC 12: core/async/Spawn.cpp)
            co_await awaiter;
            co_return answer;
        };
    }
};

class LiveSignIn : public ::testing::Test {
protected:
    // Replaces the fixture's client on each call, so that a test can later wait on the same client
    // the api uses. The locale is passed as a function, not a value: a language switch after
    // construction still reaches the next request.
    std::unique_ptr<LiveAuthApi> api(PushTokenGetter push = {}) {
        client = backendClient(backend);
        return std::make_unique<LiveAuthApi>(client, std::move(push), time,
                                             [] { return AppStrings::current().localeName(); });
    }
    // Gives one token pair to the three endpoints that end in a session. The phone start route is
    // left to the test, because its answer has another shape.
    void answerSessions() {
        const TestResponse session = TestResponse::json(200, {{"access_token", "a"}, {"refresh_token", "r"}});
        backend.http().route("POST", "/id/v1/auth/phone/verify", session);
        backend.http().route("POST", "/id/v1/waitlist/claim", session);
        backend.http().route("POST", "/id/v1/auth/refresh", session);
    }
    TestJson lastBody(const char* path) { return backend.http().requestsTo(path).last().json(); }

    // Declared before the client, so the fixture's own pointer to the client is released before
    // the backend is destroyed.
    TestBackend backend;
    FakeTime time;
    std::shared_ptr<data::ApiClient> client;
};

TEST_F(LiveSignIn, EndpointsCarryTheirBodiesAndHeaders) {
    answerSessions();
    backend.http().route("POST", "/id/v1/auth/phone/start",
                         TestResponse::json(200, {{"challenge_id", "c1"}, {"channel", "call"}}));
    backend.http().route("GET", "/id/v1/waitlist/status",
                         TestResponse::json(200, {{"position", 4}, {"status", "waiting"}}));
    auto live = api();

    // Switched after the api was built: the "en" in the body below proves that the locale is read
    // when the request is made.
    AppStrings::setCurrent(AppStrings::english());
    const account::PhoneStart start = awaitTask(live->startPhone(QStringLiteral("+79161234567"), true));
    AppStrings::setCurrent(AppStrings::russian());
    // The answer has no code_length, so the expected 6 is the default.
    EXPECT_EQ(start, account::PhoneStart({QStringLiteral("call"), QStringLiteral("c1"), 6}));
    EXPECT_EQ(lastBody("/id/v1/auth/phone/start"),
              TestJson({{"phone", "+79161234567"}, {"channel_pref", "sms"}, {"locale", "en"}}))
        << "the interface language";

    awaitTask(live->verifyPhone(QStringLiteral("c1"), QStringLiteral("1234")));
    // With no push getter the device still carries "push", as an empty object.
    const TestJson device = {{"platform", "linux"}, {"name", "Orvel Linux"}, {"push", TestJson::object()}};
    EXPECT_EQ(lastBody("/id/v1/auth/phone/verify"),
              TestJson({{"challenge_id", "c1"}, {"code", "1234"}, {"device", device}}));

    const account::WaitlistTicket ticket = awaitTask(live->waitlistStatus(QStringLiteral("w-9")));
    const RecordedRequest status = backend.http().requestsTo("/id/v1/waitlist/status").last();
    EXPECT_EQ(status.method, "GET");
    EXPECT_EQ(status.header("x-waitlist-token"), "w-9");
    EXPECT_TRUE(status.body.isEmpty());
    // The token comes from the argument, since the answer holds none. The missing waiting time
    // becomes 0, and the status "waiting" gives false.
    EXPECT_EQ(ticket, account::WaitlistTicket({QStringLiteral("w-9"), 4, 0, false}));

    awaitTask(live->claimWaitlist(QStringLiteral("w-9")));
    EXPECT_EQ(lastBody("/id/v1/waitlist/claim"), TestJson({{"waitlist_token", "w-9"}, {"device", device}}));

    const account::Session refreshed = awaitTask(live->refresh(QStringLiteral("r-0")));
    EXPECT_EQ(lastBody("/id/v1/auth/refresh"), TestJson({{"refresh_token", "r-0"}}));
    EXPECT_EQ(refreshed.accessToken, QStringLiteral("a"));
    EXPECT_EQ(backend.http().requestsTo("/id/v1/auth/refresh").last().header("authorization"), "Bearer tok");
}

TEST_F(LiveSignIn, FailuresPassThroughUnchanged) {
    backend.http().route("POST", "/id/v1/auth/refresh",
                         TestResponse::json(403, {{"error", {{"code", "banned"}, {"message", "Нельзя"}}}}));
    // The temporary api lives until the end of this full expression, so it outlasts the refresh
    // task that is run to its failure inside it.
    const data::ApiException e = apiFailureOf(api()->refresh(QStringLiteral("r")));
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.code(), QStringLiteral("banned"));
    EXPECT_EQ(e.message(), QStringLiteral("Нельзя"));
}

TEST_F(LiveSignIn, PushMapIsWhatTheSourceAnswersInTime) {
    struct Case {
        const char* name;
        PushTokenGetter getter;
        TestJson push;
    };
    // A source that answers none gives JSON null, while a missing or failing source gives an empty
    // object. The server can tell these two apart.
    const Case cases[] = {
        {"no getter", {}, TestJson::object()},
        {"answers none", []() -> QCoro::Task<std::optional<PushTokenMap>> { co_return std::nullopt; }, nullptr},
        {"answers a map",
         []() -> QCoro::Task<std::optional<PushTokenMap>> {
             co_return PushTokenMap{{QStringLiteral("fcm"), QStringLiteral("t1")}};
         },
         {{"fcm", "t1"}}},
        {"fails",
         []() -> QCoro::Task<std::optional<PushTokenMap>> {
             throw std::runtime_error("no push");
             // Never reached, but it makes the lambda a coroutine. Without it the exception would
             // leave the call itself, before there was a task to await.
             co_return std::nullopt;
         },
         TestJson::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is not advanced in this test, so these answers must arrive without the limit's
        // help.
        const TestJson device = awaitTask(account::describeDevice(c.getter, time));
        EXPECT_EQ(device, TestJson({{"platform", "linux"}, {"name", "Orvel Linux"}, {"push", c.push}}));
    }
}

// A push source that never answers holds verify and claim for 3 s, then they go with an empty map.
template <typename T>
void expectHeldFor3Seconds(FakeTime& time, TestBackend& backend, data::ApiClient& client, QCoro::Task<T> task,
                           const char* path) {
    SCOPED_TRACE(path);
    Watched<T> call(std::move(task));
    time.advance(2999);
    // Lets requests already under way reach the backend. Otherwise the check below could pass just
    // because one was still travelling.
    passBackendBarrier(client);
    EXPECT_TRUE(backend.http().requestsTo(path).isEmpty()) << "nothing is sent before the limit";
    time.advance(1);
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(spinUntil([&] { return call.done(); }));
    EXPECT_FALSE(call.failed());
    EXPECT_EQ(backend.http().requestsTo(path).last().json()["device"]["push"], TestJson::object());
}

TEST_F(LiveSignIn, SlowPushSourceDelaysBy3Seconds) {
    answerSessions();
    SlowPushSource source;
    auto live = api(source.getter());
    expectHeldFor3Seconds(time, backend, *client, live->verifyPhone(QStringLiteral("c"), QStringLiteral("1")),
                          "/id/v1/auth/phone/verify");
    // The clock runs on from the first call: this one starts at 3000 ms, is still held at 5999 and
    // goes out at 6000.
    expectHeldFor3Seconds(time, backend, *client, live->claimWaitlist(QStringLiteral("w")), "/id/v1/waitlist/claim");
    // The source answering late changes nothing.
    source.answer = PushTokenMap{{QStringLiteral("fcm"), QStringLiteral("late")}};
    if (source.waiting) source.waiting.resume();
    EXPECT_EQ(backend.http().requestsTo("/id/v1/auth/phone/verify").size(), 1);
}

}  // namespace
}  // namespace orvel::test
