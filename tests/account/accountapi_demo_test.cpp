/*
 * Checks the sample account used without a server, and which account service the provider picks.
 * The DemoAccount tests drive DemoAccountApi directly on a fixed clock, mostly after
 * seedDemoAccount has filled it. The AccountService tests go through the container of
 * AccountWorld, to see the demo and live services chosen by mode and the device list fetched anew
 * for each visit.
 */
#include "AccountWorld.h"

#include "account/api/AccountProviders.h"
#include "account/api/DemoAccountApi.h"
#include "account/api/LiveAccountApi.h"

namespace orvel::test {
namespace {

using account::DemoAccountApi;

// One fixed instant serves as both the clock and the seeding time, so times can be compared for
// exact equality.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

TEST(DemoAccount, SeededAccountHasTwoDevicesAndOneAcceptedInvite) {
    DemoAccountApi demo([] { return kNow; });
    account::seedDemoAccount(demo, kNow);
    const QList<account::LinkedDevice> devices = awaitTask(demo.listDevices());
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(awaitTask(demo.listDevices()), devices) << "each call answers a copy of the list";
    EXPECT_EQ(devices[0], account::LinkedDevice({QStringLiteral("this"), QStringLiteral("linux"),
                                                 QStringLiteral("Этот компьютер"), true, kNow}));
    EXPECT_EQ(devices[1].deviceId, QStringLiteral("web"));
    EXPECT_EQ(devices[1].name, QStringLiteral("Веб, Chrome"));
    // Shown in English, the sample names have no Russian left.
    QString language = QStringLiteral("ru");
    // The language is read through a reference. It is "ru" while the account is seeded and "en"
    // when the list is read, so the names must follow the language at reading time and not the one
    // at seeding.
    DemoAccountApi switching([] { return kNow; }, [&language] { return language; });
    account::seedDemoAccount(switching, kNow);
    language = QStringLiteral("en");
    const QList<account::LinkedDevice> english = awaitTask(switching.listDevices());
    ASSERT_EQ(english.size(), 2);
    EXPECT_EQ(english[0].name, QStringLiteral("This computer"));
    EXPECT_EQ(english[1].name, QStringLiteral("Web, Chrome"));
    EXPECT_EQ(devices[1].lastSeen, kNow.addDays(-3));
    const account::InviteSummary invites = awaitTask(demo.listInvites());
    ASSERT_EQ(invites.invites.size(), 1);
    EXPECT_EQ(invites.invites[0].phoneMasked, QStringLiteral("+7 916 ***-**-21"));
    EXPECT_TRUE(invites.invites[0].used);
    // Five invites in total less the one already accepted leaves 4.
    EXPECT_EQ(invites.left, 4);
    EXPECT_EQ(invites.total, 5);
}

TEST(DemoAccount, DemoDevicesCanBeSignedOut) {
    DemoAccountApi demo([] { return kNow; });
    account::seedDemoAccount(demo, kNow);
    awaitTask(demo.revokeDevice(QStringLiteral("web")));
    const QList<account::LinkedDevice> left = awaitTask(demo.listDevices());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].deviceId, QStringLiteral("this"));
}

TEST(DemoAccount, InvitesRunOutAfterFive) {
    DemoAccountApi demo([] { return kNow; });
    account::seedDemoAccount(demo, kNow);
    // Seeding leaves 4, so four sends answer 3, 2, 1 and 0. Sending to the same number again is
    // accepted and still uses up an invite.
    for (int expectedLeft : {3, 2, 1, 0})
        EXPECT_EQ(awaitTask(demo.sendInvite(QStringLiteral("+79031112233"))), expectedLeft);
    const account::InviteSummary summary = awaitTask(demo.listInvites());
    EXPECT_EQ(summary.invites.first(), account::SentInvite({kNow, QStringLiteral("+7 903 ***-**-33"), false}))
        << "the newest invite comes first";
    // The fifth send fails with the same status and code that the live service's test takes from a
    // server.
    const data::ApiException e = apiFailureOf(demo.sendInvite(QStringLiteral("+79031112233")));
    EXPECT_EQ(e.status(), 409);
    EXPECT_EQ(e.code(), QStringLiteral("no_invites_left"));
    EXPECT_EQ(e.message(), QStringLiteral("Приглашения закончились."));
}

TEST(DemoAccount, ProfileKeepsTheNewName) {
    // Neither a clock nor seeding is needed here: the profile exists from construction.
    DemoAccountApi demo;
    awaitTask(demo.updateName(QStringLiteral("Олег")));
    const account::AccountProfile me = awaitTask(demo.me());
    EXPECT_EQ(me.name, QStringLiteral("Олег"));
    EXPECT_EQ(me.userId, QStringLiteral("me"));
    EXPECT_FALSE(me.phone.isEmpty());
    EXPECT_TRUE(me.username);
}

class AccountService : public AccountWorld {};

TEST_F(AccountService, LiveWithAServerAndSeededDemoWithout) {
    start(Mode::demo);
    const auto demo = container->read(account::accountApiProvider);
    ASSERT_TRUE(dynamic_cast<DemoAccountApi*>(demo.get()));
    EXPECT_EQ(awaitTask(demo->listDevices()).size(), 2);

    // The second start replaces the container; `demo` is a smart pointer of its own and does not
    // rely on the old one.
    start(Mode::server);
    EXPECT_TRUE(dynamic_cast<account::LiveAccountApi*>(container->read(account::accountApiProvider).get()));
}

TEST_F(AccountService, ListsAreAskedAgainOnEveryVisit) {
    route("GET", "/id/v1/devices", TestResponse::json(200, TestJson::array()));
    start(Mode::server);
    for (int visit = 1; visit <= 2; ++visit) {
        ProviderSubscription screen = container->listen(
            account::linkedDevicesProvider, [](const auto&, const auto&) {}, true);
        ASSERT_TRUE(spinUntil([&] { return container->read(account::linkedDevicesProvider).hasValue(); }));
        screen.close();
        // Closing the only listener lets the provider be dropped, which takes a moment. The next
        // visit must find it gone: a kept list would leave the request count at 1 when the second
        // visit expects 2.
        spinUntil([&] { return !container->exists(account::linkedDevicesProvider); }, 1000);
        EXPECT_EQ(requestsTo("/id/v1/devices").size(), visit);
    }
}

}  // namespace
}  // namespace orvel::test
