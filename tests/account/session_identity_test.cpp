/*
 * Checks how the identity, and the profile summary built on it, follow the sign-in state. Tests
 * sign in or out through auth() and read the providers from the container, where missing profile
 * fields turn into fallbacks. A counting provider on top of the identity reveals needless
 * rebuilds. The /me answer has to be scripted before signing in, and the profile has to finish
 * loading before the summary is read.
 */
#include "AccountWorld.h"

#include "account/session/ProfileProviders.h"

namespace orvel::test {
namespace {

using account::myProfileProvider;
using account::SelfSummary;
using account::selfSummaryProvider;

// Shared by the whole process, because the provider below is a namespace-level object; a test
// zeroes it before counting.
int identityBuilds = 0;
const Provider<std::optional<Identity>> identityWatcher(QStringLiteral("identityWatcher"), [](Ref& ref) {
    ++identityBuilds;
    return ref.watch(data::identityProvider);
});

class SessionIdentity : public AccountWorld {
protected:
    void signIn(bool isNew = false) {
        awaitTask(auth().completeSignIn(account::Session{QStringLiteral("a1"), QStringLiteral("r1"),
                                                         QStringLiteral("u1"), QStringLiteral("d1"), isNew}));
    }
    // Waits out the loading state first, since a summary read earlier could hold fallbacks instead
    // of the answer.
    SelfSummary summaryOnceLoaded() {
        spinUntil([&] { return !container->read(myProfileProvider).isLoading(); });
        return container->read(selfSummaryProvider);
    }
};

TEST_F(SessionIdentity, PresentOnlyWithAServerWhileSignedIn) {
    startSettled();
    EXPECT_FALSE(container->read(data::identityProvider));
    signIn();
    EXPECT_EQ(container->read(data::identityProvider), Identity({QStringLiteral("u1"), QStringLiteral("d1")}));
    awaitTask(auth().signOut());
    EXPECT_FALSE(container->read(data::identityProvider));

    // Tokens and ids are stored and the state is signed in, so the empty identity below can come
    // only from the demo mode.
    storeTokens("vexa", "mock-rotator");
    storeIdentity("u1", "d1");
    startSettled(Mode::demo);
    ASSERT_EQ(state(), AuthState(AuthSignedIn{false}));
    EXPECT_FALSE(container->read(data::identityProvider)) << "demo mode reads no identity";
}

TEST_F(SessionIdentity, UnchangedIdentityRebuildsNothing) {
    startSettled();
    signIn(true);
    identityBuilds = 0;
    EXPECT_TRUE(container->read(identityWatcher));
    EXPECT_EQ(identityBuilds, 1);
    auth().finishProfileSetup();  // a new state, the same identity
    EXPECT_TRUE(container->read(identityWatcher));
    EXPECT_EQ(identityBuilds, 1);
    awaitTask(auth().signOut());
    EXPECT_FALSE(container->read(identityWatcher));
    // The count goes 1, 1, 2: first read, no rebuild for an equal identity, one rebuild when
    // signing out removes it.
    EXPECT_EQ(identityBuilds, 2);
}

TEST_F(SessionIdentity, SelfSummaryFollowsTheProfile) {
    struct Case {
        const char* name;
        TestResponse answer;
        SelfSummary expected;
    };
    // Expected values are handle, id, name and phone. Three answers carry no user_id, so "u1"
    // there comes from the identity; an empty or unusable name becomes "Вы".
    const Case cases[] = {
        {"full profile",
         TestResponse::json(200,
                            {{"user_id", "u1"}, {"name", "Мария"}, {"username", "masha"}, {"phone", "+79160000000"}}),
         {QStringLiteral("@masha"), QStringLiteral("u1"), QStringLiteral("Мария"), QStringLiteral("+79160000000")}},
        {"empty name, no username",
         TestResponse::json(200, {{"name", ""}, {"username", nullptr}}),
         {QString(), QStringLiteral("u1"), QStringLiteral("Вы"), QString()}},
        {"profile request fails",
         TestResponse::json(500, {{"error", "down"}}),
         {QString(), QStringLiteral("u1"), QStringLiteral("Вы"), QString()}},
        {"field of the wrong type",
         TestResponse::json(200, {{"name", 5}}),
         {QString(), QStringLiteral("u1"), QStringLiteral("Вы"), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route("GET", "/id/v1/me", c.answer);
        // Each case starts the world afresh, so no profile carries over from the one before.
        startSettled();
        signIn();
        EXPECT_EQ(summaryOnceLoaded(), c.expected);
    }
    // The outer value says loading has ended, the inner one is the profile. This reads the last
    // case, a 200 whose name is a number, so an unusable body also ends as no profile.
    EXPECT_FALSE(*container->read(myProfileProvider).valueOrNull()) << "a failed request reads as no profile";
}

TEST_F(SessionIdentity, WithoutIdentityTheSampleProfileShows) {
    startSettled(Mode::demo);
    const SelfSummary sample = container->read(selfSummaryProvider);
    EXPECT_EQ(sample.id, QStringLiteral("me"));
    EXPECT_FALSE(sample.name.isEmpty());
    EXPECT_TRUE(sample.handle.startsWith(QLatin1Char('@')));
    EXPECT_FALSE(sample.phone.isEmpty());
    EXPECT_EQ(awaitTask(container->readFuture(myProfileProvider)), std::nullopt);
    // Without an identity the profile resolves to nothing and the server is not asked.
    EXPECT_TRUE(requestsTo("/id/v1/me").isEmpty());
}

}  // namespace
}  // namespace orvel::test
