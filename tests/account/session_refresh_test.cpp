/*
 * Checks how a stored session is renewed, lost or replaced, with the refresh request as the
 * centre. Each test starts signed in with a1 and r1. A renewal is asked for directly, through a
 * forced access token, or by the hook that a request answered 401 sets off. Many tests hold the
 * refresh answer, wait until the request has reached the backend, act in the gap and then release
 * it. The outcome is read from the recorded requests, the stored tokens and identity, the
 * published state and the count of sign-outs.
 */
#include "AccountWorld.h"

namespace orvel::test {

using data::ApiClient;
using data::apiClientProvider;
using data::ApiException;
using data::Json;
using data::SessionController;
using data::sessionControllerProvider;

namespace {

using account::phoneStepOf;

// Tokens and identity are stored before the start, because it is the start that reads them and
// turns them into a signed-in state. The flag is false: a restored session does not belong to a
// new user.
class SessionRefresh : public AccountWorld {
protected:
    void SetUp() override {
        AccountWorld::SetUp();
        storeTokens("a1", "r1");
        storeIdentity("u1", "d1");
        startSettled();
        ASSERT_EQ(state(), AuthState(AuthSignedIn{false}));
    }
    // The refresh answers only when released.
    void holdRefresh(TestResponse answer) {
        answer.holdHead = true;
        route("POST", "/id/v1/auth/refresh", std::move(answer));
    }
    // Waiting for the arrival before the test acts makes sure that the refresh has really left
    // with the old token and that there is an answer to release.
    bool refreshArrived() {
        return spinUntil([&] { return !requestsTo("/id/v1/auth/refresh").isEmpty(); });
    }
};

// No event is processed between the two calls and the check, so the second one answers without
// suspending. False means "not refreshed by this call", not that the session is bad.
TEST_F(SessionRefresh, SecondCallWhileOneRunsAnswersFalseAtOnceWithOnePost) {
    holdRefresh(sessionAnswer("a2", "r2"));
    Watched<bool> first(auth().refreshSession());
    Watched<bool> second(auth().refreshSession());
    ASSERT_TRUE(second.done()) << "the second call does not wait for the running refresh";
    EXPECT_FALSE(second.get());
    ASSERT_TRUE(refreshArrived());
    backend.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return first.done(); }));
    EXPECT_TRUE(first.get());
    EXPECT_EQ(requestsTo("/id/v1/auth/refresh").size(), 1);
    EXPECT_EQ(storedAccess(), QStringLiteral("a2"));
    // The running mark has to be cleared at the end, or later refreshes would be turned away as
    // well.
    EXPECT_FALSE(auth().refreshing());
}

// Without force the stored token is returned and no request is made, even though a refresh answer
// is ready. With force the refresh runs first and the token is read after it.
TEST_F(SessionRefresh, AccessTokenIsTheStoredOneOrAFreshOneWhenForced) {
    route("POST", "/id/v1/auth/refresh", sessionAnswer("a2", "r2"));
    EXPECT_EQ(awaitTask(auth().getAccessToken()), QStringLiteral("a1"));
    EXPECT_TRUE(requestsTo("/id/v1/auth/refresh").isEmpty());
    EXPECT_EQ(awaitTask(auth().getAccessToken(true)), QStringLiteral("a2")) << "the new token, not the stored old one";
    EXPECT_EQ(requestsTo("/id/v1/auth/refresh").size(), 1);
}

// The forced call cannot start a second refresh, and handing out a1 would return the very token
// the caller has found unusable. It fails with 401 instead, while the session stays, since the
// running refresh may still succeed.
TEST_F(SessionRefresh, ForcedTokenDuringARunningRefreshFailsWithoutSigningOut) {
    holdRefresh(sessionAnswer("a2", "r2"));
    Watched<bool> running(auth().refreshSession());
    const ApiException failure = apiFailureOf(auth().getAccessToken(true));
    EXPECT_EQ(failure.status(), 401);
    EXPECT_EQ(failure.code(), QStringLiteral("unauthorized"));
    EXPECT_EQ(failure.message(), QStringLiteral("Войдите заново."));
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));
    EXPECT_EQ(storedAccess(), QStringLiteral("a1"));
    ASSERT_TRUE(refreshArrived());
    backend.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return running.done(); }));
    EXPECT_EQ(signOuts(), 0);
}

TEST_F(SessionRefresh, MissingTokensFailUnauthorizedInEnglishToo) {
    secure->entries.clear();
    AppStrings::setCurrent(AppStrings::english());
    // The text is fixed when the failure is made: the language is back to Russian before the
    // message is read, and the message is still English.
    const ApiException failure = apiFailureOf(auth().getAccessToken());
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_EQ(failure.message(), QStringLiteral("Please sign in again."));
    EXPECT_TRUE(requestsTo("/id/v1/auth/refresh").isEmpty()) << "no refresh token, no request";
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false})) << "a missing token does not sign out";
}

// Fifty requests answered 401 at once: one refresh, and at most one sign-out.
TEST_F(SessionRefresh, ManyParallelUnauthorizedAnswersRefreshOnce) {
    struct Case {
        const char* name;
        int refreshStatus;
        int signOuts;
    };
    // The first case ends signed out, so each one stores the tokens and starts again. The old
    // requests are cleared because the counts below are per case, and a leftover refresh would
    // satisfy refreshArrived at once.
    for (const Case c : {Case{"refresh refused", 401, 1}, Case{"refresh works", 200, 0}}) {
        SCOPED_TRACE(c.name);
        storeTokens("a1", "r1");
        startSettled();
        backend.http().clearRequests();
        route("GET", "/id/v1/me", TestResponse::json(401, {{"error", {{"code", "unauthorized"}}}}));
        // The refresh stays open until all fifty calls have failed, so every 401 falls into the
        // time of the same refresh.
        holdRefresh(c.refreshStatus == 200 ? sessionAnswer("a2", "r2")
                                           : TestResponse::json(c.refreshStatus, {{"error", "expired"}}));
        const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
        // The pointers keep each watched call at a fixed address while the vector grows.
        std::vector<std::unique_ptr<Watched<Json>>> calls;
        for (int i = 0; i < 50; ++i)
            calls.push_back(std::make_unique<Watched<Json>>(client->apiGet(QStringLiteral("/id/v1/me"))));
        ASSERT_TRUE(spinUntil([&] {
            return std::all_of(calls.begin(), calls.end(), [](const auto& w) { return w->done(); });
        })) << "every 401 fails at once, without waiting for the refresh";
        for (const auto& w : calls) EXPECT_TRUE(w->failed());
        ASSERT_TRUE(refreshArrived());
        backend.http().releaseHeld();
        ASSERT_TRUE(spinUntil([&] { return !auth().refreshing(); }));
        // The sign-out follows the refusal and may come a little later. In the case that expects
        // none the condition holds at once; in the other a timeout is left to the sign-out count
        // to report.
        spinUntil([&] { return c.signOuts == 0 || phoneStepOf(state()); }, 2000);
        EXPECT_EQ(requestsTo("/id/v1/auth/refresh").size(), 1);
        EXPECT_EQ(requestsTo("/id/v1/me").size(), 50) << "no request is repeated";
        EXPECT_EQ(signOuts(), c.signOuts);
    }
}

// Just the refresh token is removed, so the request still goes out with a1. The 401 cannot be
// answered with a refresh, and the session ends at once with the notice.
TEST_F(SessionRefresh, UnauthorizedWithoutRefreshTokenRemovesTokensAndIdentity) {
    secure->entries.remove(QLatin1String(account::SecureSessionStore::refreshKey));
    route("GET", "/id/v1/me", TestResponse::json(401, {{"error", "unauthorized"}}));
    const ApiException failure = apiFailureOf(container->read(apiClientProvider)->apiGet(QStringLiteral("/id/v1/me")));
    EXPECT_EQ(failure.status(), 401);
    // The request fails without waiting for the hook, so the clean-up has to be awaited
    // separately.
    ASSERT_TRUE(spinUntil([&] { return phoneStepOf(state()) != nullptr; }));
    AuthPhoneStep ended = AuthPhoneStep::empty();
    ended.error = QStringLiteral("Сеанс завершён, войдите снова");
    EXPECT_EQ(state(), AuthState(ended));
    EXPECT_FALSE(storedAccess());
    EXPECT_FALSE(settings->readIdentity());
    EXPECT_TRUE(requestsTo("/id/v1/auth/refresh").isEmpty());
    EXPECT_EQ(requestsTo("/id/v1/me").size(), 1);
}

// The server no longer knows the session: whichever way that is found out, the user lands on sign-in
// with the notice; the user's own sign-out has none.
TEST_F(SessionRefresh, ARefusedRefreshEndsTheSessionWithTheNotice) {
    struct Case {
        const char* name;
        bool realtime;  // the realtime client's forced token, or a request answered 401
        bool english;
        const char* notice;
    };
    for (const Case c :
         {Case{"realtime 4001", true, false, "Сеанс завершён, войдите снова"},
          Case{"request 401", false, false, "Сеанс завершён, войдите снова"},
          Case{"realtime 4001 in English", true, true, "Your session has ended, please sign in again"}}) {
        SCOPED_TRACE(c.name);
        storeTokens("a1", "r1");
        storeIdentity("u1", "d1");
        // The case before ended in sign-out, so tokens, identity and the start are repeated. The
        // language is set after the start and before the refusal, the moment at which the notice
        // text is chosen.
        startSettled();
        AppStrings::setCurrent(c.english ? AppStrings::english() : AppStrings::russian());
        route("POST", "/id/v1/auth/refresh", TestResponse::json(401, {{"error", "invalid_refresh"}}));
        route("GET", "/id/v1/me", TestResponse::json(401, {{"error", "unauthorized"}}));
        // A forced token gets the refusal through its own call, while a plain request gets a 401
        // first and leaves the refresh to the hook. Both must end in one sign-out with the same
        // notice.
        if (c.realtime) {
            EXPECT_EQ(apiFailureOf(auth().getAccessToken(true)).code(), QStringLiteral("unauthorized"));
        } else {
            apiFailureOf(container->read(apiClientProvider)->apiGet(QStringLiteral("/id/v1/me")));
        }
        ASSERT_TRUE(spinUntil([&] { return phoneStepOf(state()) != nullptr; }));
        EXPECT_EQ(phoneStep().error, QString::fromUtf8(c.notice));
        EXPECT_TRUE(phoneStep().isPhoneEntry());
        EXPECT_FALSE(storedAccess());
        EXPECT_FALSE(storedRefresh());
        EXPECT_FALSE(settings->readIdentity());
        EXPECT_EQ(signOuts(), 1);
        AppStrings::setCurrent(AppStrings::russian());
    }
}

TEST_F(SessionRefresh, ClientsTakeTheStoredTokenUnchanged) {
    route("GET", "/id/v1/me", TestResponse::json(200, {{"user_id", "u1"}}));
    awaitTask(container->read(apiClientProvider)->apiGet(QStringLiteral("/id/v1/me")));
    EXPECT_EQ(requestsTo("/id/v1/me").first().header("authorization"), "Bearer a1");
    // The session provider hands out the auth controller itself, not a second object with its own
    // state. The cast gives the base pointer, so both sides have the same type.
    EXPECT_EQ(container->read(sessionControllerProvider).get(), static_cast<SessionController*>(&auth()));
}

// A sign-out or a new sign-in while a refresh runs wins: the refresh's tokens are dropped.
TEST_F(SessionRefresh, SessionChangeDuringARefreshDropsItsTokens) {
    struct Case {
        const char* name;
        bool signOut;
    };
    for (const Case c : {Case{"sign-out", true}, Case{"new sign-in", false}}) {
        SCOPED_TRACE(c.name);
        storeTokens("a1", "r1");
        storeIdentity("u1", "d1");
        startSettled();
        // Without this the refresh of the first case would satisfy refreshArrived in the second
        // before its own request had arrived.
        backend.http().clearRequests();
        // The answer carries a2, r2, u2 and d2, which appear nowhere else in the case, so any
        // piece of it that got stored would show.
        holdRefresh(sessionAnswer("a2", "r2", {{"user_id", "u2"}, {"device_id", "d2"}}));
        Watched<bool> refresh(auth().refreshSession());
        ASSERT_TRUE(refreshArrived());
        if (c.signOut) {
            awaitTask(auth().signOut());
        } else {
            account::Session next{QStringLiteral("a3"), QStringLiteral("r3"), QStringLiteral("u3"),
                                  QStringLiteral("d3"), false};
            awaitTask(auth().completeSignIn(next));
        }
        backend.http().releaseHeld();
        ASSERT_TRUE(spinUntil([&] { return refresh.done(); }));
        // The server did answer 200, yet the result is false, because the new tokens were not
        // taken over.
        EXPECT_FALSE(refresh.get());
        if (c.signOut) {
            EXPECT_FALSE(storedAccess());
            EXPECT_FALSE(storedRefresh());
            EXPECT_FALSE(settings->readIdentity());
            // The user's own sign-out leaves the empty step, with no notice in it.
            EXPECT_EQ(state(), AuthState(AuthPhoneStep::empty()));
        } else {
            EXPECT_EQ(storedAccess(), QStringLiteral("a3"));
            EXPECT_EQ(storedRefresh(), QStringLiteral("r3"));
            EXPECT_EQ(settings->readIdentity(), Identity({QStringLiteral("u3"), QStringLiteral("d3")}));
            EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));
        }
    }
}

// A 401 that ends a refresh in sign-out while a new sign-in completed meanwhile must not sign out.
TEST_F(SessionRefresh, UnauthorizedDuringASignInLeavesTheNewSession) {
    // The refusal is released after the sign-in with a3. The hook has to notice that the refused
    // refresh belonged to the earlier session, or it would delete the tokens just stored.
    holdRefresh(TestResponse::json(401, {{"error", "expired"}}));
    Watched<void> hook(auth().handleUnauthorized());
    ASSERT_TRUE(refreshArrived());
    account::Session next{QStringLiteral("a3"), QStringLiteral("r3"), std::nullopt, std::nullopt, false};
    awaitTask(auth().completeSignIn(next));
    backend.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return hook.done(); }));
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));
    EXPECT_EQ(storedAccess(), QStringLiteral("a3"));
    EXPECT_EQ(signOuts(), 0);
}

TEST_F(SessionRefresh, SignOutDeletesBothKeysInOrderAndTheIdentity) {
    // Storing the tokens during set-up may have been logged too. With the log emptied, the exact
    // list shows that orvel.session is removed before orvel.refresh and that nothing else is
    // written.
    secure->writeLog.clear();
    awaitTask(auth().signOut());
    EXPECT_EQ(secure->writeLog,
              QStringList({QStringLiteral("remove:orvel.session"), QStringLiteral("remove:orvel.refresh")}));
    EXPECT_FALSE(settings->readIdentity());
    EXPECT_EQ(state(), AuthState(AuthPhoneStep::empty()));
}

}  // namespace
}  // namespace orvel::test
