/*
 * Runs start-up against a prepared secure store and checks the auth state it settles in, the
 * refresh requests it sent and what stays stored. The usual order is tokens and identity first,
 * then the route for the refresh answer, then the start, because the restore reads the store and
 * calls the server during that start. The tests share the fixture's secure store, settings, state
 * list and request log, so a second start in one test meets what the first one left. A refused
 * refresh removes the tokens, while a server error, a missing connection or a locked store leaves
 * the refresh token in place.
 */
#include "AccountWorld.h"
#include "core/storage/KeyringText.h"
#include "core/storage/LockAwareSecureStore.h"

namespace orvel::test {
namespace {

using account::isStarting;
using account::phoneStepOf;
using account::signedInOf;

class SessionRestore : public AccountWorld {};

// What a start finds in the secure store, what the refresh answers, and where it lands.
struct RestoreCase {
    const char* name;
    const char* access;
    const char* refresh;
    int refreshStatus;  // 0: no route needed
    bool signedIn;
    int refreshPosts;
    // An empty optional means the key must be gone from the store; otherwise it holds the exact
    // text expected there.
    std::optional<const char*> accessAfter;
    std::optional<const char*> refreshAfter;
};

TEST_F(SessionRestore, SettlesFromTheStoredTokens) {
    // 401 and 400 both count as a refusal and drop the refresh token. 503 says nothing about the
    // token, so "r1" stays for a later start, although the user still lands on phone entry this
    // time.
    const RestoreCase cases[] = {
        {"both tokens: signed in without a request", "a1", "r1", 0, true, 0, "a1", "r1"},
        {"refresh token only, refresh works", nullptr, "r1", 200, true, 1, "a2", "r2"},
        {"refresh token only, refresh refused", nullptr, "r1", 401, false, 1, std::nullopt, std::nullopt},
        {"refresh token only, refresh answers 400", nullptr, "r1", 400, false, 1, std::nullopt, std::nullopt},
        {"refresh token only, server error keeps it", nullptr, "r1", 503, false, 1, std::nullopt, "r1"},
        {"no tokens: no request", nullptr, nullptr, 0, false, 0, std::nullopt, std::nullopt},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole loop, so entries, write log and requests are dropped
        // before each case. Otherwise the "r1" kept by the 503 row could reach the row that
        // expects no tokens and no request.
        secure->entries.clear();
        secure->writeLog.clear();
        backend.http().clearRequests();
        storeTokens(c.access, c.refresh);
        // Only a 200 needs a body with a new token pair. With status 0 no route is set, and the
        // request count below shows that none was needed.
        if (c.refreshStatus == 200) {
            route("POST", "/id/v1/auth/refresh", sessionAnswer("a2", "r2"));
        } else if (c.refreshStatus) {
            route("POST", "/id/v1/auth/refresh", TestResponse::json(c.refreshStatus, {{"error", "no"}}));
        }

        startSettled();
        // This has to be an ASSERT, because front() on an empty list is undefined.
        ASSERT_EQ(states.size(), 2u) << "starting, then the settled state";
        EXPECT_TRUE(isStarting(states.front()));
        if (c.signedIn) {
            EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));
        } else {
            EXPECT_EQ(state(), AuthState(AuthPhoneStep::empty())) << "phone entry, code length 4, channel call";
        }
        const auto posts = requestsTo("/id/v1/auth/refresh");
        ASSERT_EQ(posts.size(), c.refreshPosts);
        if (!posts.isEmpty()) {
            // The request must carry the old token, even in the row where the store holds "r2" by
            // now.
            EXPECT_EQ(posts.first().json(), TestJson({{"refresh_token", "r1"}}));
        }
        // The expected text is turned into a QString first, since two const char pointers would
        // compare by address and not by content.
        EXPECT_EQ(storedAccess(), c.accessAfter ? std::optional<QString>(QLatin1String(*c.accessAfter)) : std::nullopt);
        EXPECT_EQ(storedRefresh(),
                  c.refreshAfter ? std::optional<QString>(QLatin1String(*c.refreshAfter)) : std::nullopt);
    }
}

TEST_F(SessionRestore, RefusedRefreshDeletesAccessKeyFirstThenRefresh) {
    storeTokens(nullptr, "r1");
    route("POST", "/id/v1/auth/refresh", TestResponse::json(401, {{"error", "expired"}}));
    startSettled();
    // The whole log is compared, so the order counts and no other write may appear. Stopping after
    // the first removal would leave a refresh token alone, a state that the next start settles
    // with another refresh.
    EXPECT_EQ(secure->writeLog,
              QStringList({QStringLiteral("remove:orvel.session"), QStringLiteral("remove:orvel.refresh")}));
}

TEST_F(SessionRestore, RefreshStoresThePairInOrderAndTheIdentityWhenBothIdsCame) {
    storeTokens(nullptr, "r1");
    route("POST", "/id/v1/auth/refresh", sessionAnswer("a2", "r2", {{"user_id", "u7"}, {"device_id", "d7"}}));
    startSettled();
    // The log holds keys without values, so this checks the order only; the table test above
    // checks the values. The identity goes to the settings and so adds no third entry here.
    EXPECT_EQ(secure->writeLog,
              QStringList({QStringLiteral("write:orvel.session"), QStringLiteral("write:orvel.refresh")}));
    EXPECT_EQ(settings->readIdentity(), Identity({QStringLiteral("u7"), QStringLiteral("d7")}));
}

TEST_F(SessionRestore, RefreshWithoutUserIdKeepsTheIdentity) {
    // With both tokens stored the start sends nothing, so the only refresh is the explicit
    // refreshSession() call below.
    storeTokens("a1", "r1");
    storeIdentity("u1", "d1");
    // The answer names a device but no user. Half an identity is not merged into the stored one:
    // "d1" stays and "d9" is dropped.
    route("POST", "/id/v1/auth/refresh", sessionAnswer("a2", "r2", {{"device_id", "d9"}}));
    startSettled();
    EXPECT_TRUE(awaitTask(auth().refreshSession()));
    EXPECT_EQ(storedAccess(), QStringLiteral("a2"));
    EXPECT_EQ(settings->readIdentity(), Identity({QStringLiteral("u1"), QStringLiteral("d1")}));
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false})) << "a refresh never changes the state";
}

// A start without a connection, or with a secure store that cannot be read, must leave the splash.
TEST_F(SessionRestore, StartThatCannotCheckTheTokensReachesThePhoneStep) {
    storeTokens(nullptr, "r1");
    startSettled(Mode::offline);
    EXPECT_EQ(state(), AuthState(AuthPhoneStep::empty()));
    EXPECT_EQ(storedRefresh(), QStringLiteral("r1")) << "no connection is not a refusal";

    // One failing read is enough to give up. "r1" is still in the store from the first half, yet
    // no refresh is sent.
    secure->failingReads.insert(QLatin1String(account::SecureSessionStore::accessKey));
    startSettled();
    AuthPhoneStep keyring = AuthPhoneStep::empty();
    keyring.error = uiText(keyringMissingText);
    EXPECT_EQ(state(), AuthState(keyring)) << "the phone step names the missing keyring";
    EXPECT_TRUE(requestsTo("/id/v1/auth/refresh").isEmpty());
}

// A password store that stays locked at start is no sign-out: the state says so, the tokens and the
// identity stay, nothing reaches the server, and trying again restores the session once unlocked.
TEST_F(SessionRestore, ARefusedUnlockAtStartKeepsTheSessionAndTryAgainRestoresIt) {
    storeTokens(nullptr, "r1");
    storeIdentity("u1", "d1");
    route("POST", "/id/v1/auth/refresh", sessionAnswer("a2", "r2"));
    auto status = std::make_shared<KeyringStatus>();
    KeyringLock lock = KeyringLock::locked;
    // The store and the container get the same status object, so a refusal noted by the store is
    // visible to the app. The probe captures lock by reference, so changing the variable later
    // changes its answer.
    secureFront = std::make_shared<LockAwareSecureStore>(
        secure, [&lock]() -> QCoro::Task<KeyringLock> { co_return lock; }, status);
    secure->failAll = true;  // the unlock prompt is cancelled
    start(Mode::server, {keyringStatusProvider.overrideWithValue(status)});
    ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); }));
    EXPECT_EQ(state(), AuthState(account::AuthStoreLocked{})) << "neither signed in nor out";
    EXPECT_EQ(settings->readIdentity(), Identity({QStringLiteral("u1"), QStringLiteral("d1")}));
    EXPECT_EQ(storedRefresh(), QStringLiteral("r1"));

    // Still refused: locked again, and only one new prompt was asked for.
    awaitTask(auth().retryRestore());
    EXPECT_EQ(state(), AuthState(account::AuthStoreLocked{}));
    EXPECT_TRUE(status->refused());

    // The user unlocks in the prompt.
    secure->failAll = false;
    // Both sides change together: the raw store answers again and the probe reports it as
    // unlocked.
    lock = KeyringLock::unlocked;
    // Clearing the list leaves only the states of this retry, so the exact sequence can be
    // compared.
    states.clear();
    awaitTask(auth().retryRestore());
    EXPECT_EQ(states, std::vector<AuthState>({account::AuthStoreLocked{true}, AuthSignedIn{false}}))
        << "busy while the restore runs again, then signed in";
    EXPECT_EQ(requestsTo("/id/v1/auth/refresh").size(), 1) << "none while locked, one once unlocked";
    EXPECT_TRUE(requestsTo("/id/v1/auth/phone/start").isEmpty()) << "no new sign-in";
    EXPECT_EQ(settings->readIdentity(), Identity({QStringLiteral("u1"), QStringLiteral("d1")}));
}

// Another account must never open the previous user's data: the phone step clears the identity.
TEST_F(SessionRestore, PhoneStepClearsAStaleIdentity) {
    storeIdentity("u1", "d1");
    startSettled();
    ASSERT_TRUE(phoneStepOf(state()));
    // The start may settle before the removal is finished, so it is waited for separately.
    EXPECT_TRUE(spinUntil([&] { return !settings->readIdentity(); }));
    EXPECT_FALSE(settings->containsKey(QStringLiteral("identity")));
}

TEST_F(SessionRestore, RestartAfterSignInLandsSignedInDirectly) {
    startSettled(Mode::demo);
    awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567")));
    awaitTask(auth().verifyCode(QStringLiteral("0927")));
    EXPECT_EQ(state(), AuthState(AuthSignedIn{true}));
    auth().finishProfileSetup();
    EXPECT_EQ(state(), AuthState(AuthSignedIn{false}));

    // The second start uses the same secure store, so it finds the session saved by the first and
    // passes through no phone step.
    startSettled(Mode::demo);
    EXPECT_EQ(states, std::vector<AuthState>({account::AuthStarting{}, AuthSignedIn{false}}));
}

}  // namespace
}  // namespace orvel::test
