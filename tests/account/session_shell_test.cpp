/*
 * Checks the account area once it is plugged into the shell: the session state the router sees,
 * the path it lands on, the registered screens, the profile name and the push registrar. The
 * fixture lets the area fill an AreaInstall and hands its shell inputs over before a test starts
 * anything. Sign-in is driven through auth() or the screen's model, and the outcome is read from
 * the shell's side. Steps that need a container wait for plugHooks(), which has to follow start().
 */
#include "AccountWorld.h"

#include "account/AccountArea.h"
#include "account/api/AccountProviders.h"
#include "account/api/PushRegistrar.h"
#include "account/session/ProfileProviders.h"
#include "account/signin/ProfileNameModel.h"
#include "core/hooks/ShellHooks.h"
#include "core/screens/ScreenRegistry.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"

namespace orvel::test {
namespace {

// The account area as the composition root plugs it into the shell.
class SessionShell : public AccountWorld {
protected:
    void SetUp() override {
        AccountWorld::SetUp();
        // The area must fill install before its shellInputs are passed on; the other way round the
        // shell would get an empty set.
        account::installAccountArea(install);
        installShellInputs(install.shellInputs);
    }
    void TearDown() override {
        AccountWorld::TearDown();
        // installShellInputs() is a free function, so what it holds is not part of the fixture.
        // The empty value keeps these inputs out of the tests that follow.
        installShellInputs({});
    }
    // The steps the composition root runs once the container exists.
    void plugHooks() {
        // The steps act on the current container only, so a test that needs the hooks calls this
        // again after a second start().
        for (const auto& step : install.withContainer) step(*container);
    }
    AreaInstall install;
    QString location() { return container->read(shell::routerProvider)->currentLocation(); }
    // The router follows the state with a delay, so arrivals are polled for. Reading location()
    // directly suits a check that nothing has moved.
    bool landsOn(const char* path) {
        return spinUntil([&] { return location() == QLatin1String(path); });
    }
};

TEST_F(SessionShell, SessionStateFollowsTheSignInStateButNotItsSteps) {
    start(Mode::demo);
    // orvel::AuthState is the shell's coarse state, while state() returns the account area's
    // detailed one.
    EXPECT_EQ(container->read(sessionStateProvider), orvel::AuthState::starting());
    std::vector<orvel::AuthState> seen;
    // Only changes are reported, so the starting value read above does not appear in the list.
    ProviderSubscription shell = container->listen(
        sessionStateProvider, [&](const auto&, const orvel::AuthState& next) { seen.push_back(next); });
    ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); }));
    awaitTask(auth().startPhoneSignIn(QStringLiteral("9161234567")));
    awaitTask(auth().verifyCode(QStringLiteral("0927")));
    auth().finishProfileSetup();
    EXPECT_EQ(seen, std::vector<orvel::AuthState>({orvel::AuthState::phoneStep(), orvel::AuthState::signedIn(true),
                                                   orvel::AuthState::signedIn(false)}))
        << "the busy and code steps of the phone flow are one state for the router";
}

// In demo mode a new user goes from /login (code "0927") to /welcome and then to /chats; after a
// restart the session is restored and the router lands on /chats directly.
TEST_F(SessionShell, DemoNewUserReachesTheChatsAndComesBackThereAfterARestart) {
    awaitTask(settings->markOnboarded());
    start(Mode::demo);
    ASSERT_TRUE(landsOn("/login"));
    awaitTask(auth().startPhoneSignIn(QStringLiteral("+7 999 000-11-22")));
    EXPECT_EQ(location(), QStringLiteral("/login")) << "code entry is still /login";
    awaitTask(auth().verifyCode(QStringLiteral("0927")));
    ASSERT_TRUE(landsOn("/welcome"));
    // The name is saved through the screen's own model and not with finishProfileSetup(), so
    // save() alone has to store the name and move the router on.
    account::ProfileNameModel welcome;
    welcome.attach(*container);
    welcome.setFirstName(QStringLiteral("Ира"));
    welcome.save();
    ASSERT_TRUE(landsOn("/chats"));
    EXPECT_EQ(awaitTask(container->read(account::accountApiProvider)->me()).name, QStringLiteral("Ира"));

    start(Mode::demo);
    container->read(shell::routerProvider);
    ASSERT_TRUE(landsOn("/chats"));
}

TEST_F(SessionShell, SignInScreensAreRegistered) {
    const ScreenRegistry& screens = ScreenRegistry::instance();
    // The registry maps the shell's screen name to a module and a type, and the two names may
    // differ: SignInScreen resolves to PhoneSignInScreen.
    EXPECT_EQ(screens.sourceFor(QStringLiteral("SignInScreen")),
              ScreenSource({QStringLiteral("Orvel.Account"), QStringLiteral("PhoneSignInScreen")}));
    EXPECT_EQ(screens.sourceFor(QStringLiteral("ProfileNameScreen")),
              ScreenSource({QStringLiteral("Orvel.Account"), QStringLiteral("ProfileNameScreen")}));
}

TEST_F(SessionShell, ProfileEntryShowsTheSelfSummaryName) {
    start(Mode::demo);
    EXPECT_EQ(container->read(profileNameProvider), container->read(account::selfSummaryProvider).name);
    // Two empty names would also be equal, so the comparison above needs this second check.
    EXPECT_FALSE(container->read(profileNameProvider).isEmpty());
}

TEST_F(SessionShell, PushRegistrarExistsOnlyWithTheMainClient) {
    start(Mode::demo);
    plugHooks();
    EXPECT_FALSE(container->read(shellHooksProvider)->pushRegistrar()) << "no server, no registrar";

    start(Mode::server);
    plugHooks();
    const std::shared_ptr<PushTokenRegistrar> registrar = container->read(shellHooksProvider)->pushRegistrar();
    ASSERT_TRUE(registrar);
    EXPECT_FALSE(awaitTask(registrar->registerPushToken())) << "this edition's push service has no token";
    route("PUT", "/id/v1/devices/me/push", TestResponse::json(200, TestJson::object()));
    // With a token map passed in, the registrar does not depend on the push service. The count of
    // 1 below also shows that the earlier call without a token sent nothing.
    EXPECT_TRUE(awaitTask(registrar->registerPushToken(PushTokenMap{{QStringLiteral("fcm"), QStringLiteral("t")}})));
    EXPECT_EQ(requestsTo("/id/v1/devices/me/push").size(), 1);
}

}  // namespace
}  // namespace orvel::test
