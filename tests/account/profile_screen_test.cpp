/*
 * Drives the profile screen, and the settings screen it leads to, in a window: what shows with and
 * without a stored identity, where rows lead and what signing out does. Simple cases call show()
 * with a mode. Navigation cases start the world, put a location in the router and then place one
 * screen with showOnly(), because they compare the stack before and after a tap. Results are read
 * from the window, the snack notice, the clipboard and the router.
 */
#include <QClipboard>
#include <QGuiApplication>

#include "AccountScreens.h"
#include "account/profile/ProfileModel.h"
#include "account/settings/SettingsModel.h"
#include "core/screens/ScreenRegistry.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"

namespace orvel::test {
namespace {

class ProfileScreen : public AccountScreens {
protected:
    // Read from the test's container, so the test inspects the same router that taps on the screen
    // act on.
    std::shared_ptr<shell::Router> router() { return container->read(shell::routerProvider); }
};

TEST_F(ProfileScreen, WithAnIdentityTheOwnIdIsCopiedAsItIs) {
    // Tokens and identity are stored before the start, so the screen opens already signed in.
    storeTokens("a", "r");
    storeIdentity("u-42_x", "d1");
    route("GET", "/id/v1/me",
          TestResponse::json(200,
                             {{"user_id", "u-42_x"}, {"name", "Ира"}, {"username", "ira"}, {"phone", "+79161234567"}}));
    show("ProfileScreen", Mode::server);
    ASSERT_TRUE(spinUntil([&] { return windowShows(QStringLiteral("Ира")); }));
    EXPECT_TRUE(windowShows(QStringLiteral("+79161234567 · @ira")));
    // Seeds a known value, as clipboard text can outlive a test and would let a tap that copies
    // nothing pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    tap("my-id");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("u-42_x"));
    EXPECT_EQ(snackText(), QStringLiteral("ID скопирован"));
    EXPECT_EQ(valueOf("bookings"), QString()) << "no sample counts with a server";
    EXPECT_EQ(valueOf("cards"), QString());
}

TEST_F(ProfileScreen, WithoutAnIdentityTheSampleProfileShowsAndNoIdRow) {
    show("ProfileScreen", Mode::demo);
    EXPECT_FALSE(item("my-id"));
    EXPECT_TRUE(windowShows(account::sampleSelfSummary().name));
    EXPECT_EQ(valueOf("bookings"), QStringLiteral("2"));
    EXPECT_EQ(valueOf("cards"), QStringLiteral("3"));
    tap("profile-edit");
    EXPECT_EQ(snackText(), QStringLiteral("Редактирование профиля — в следующей версии"));
}

// Every screen of the account area opens from the profile, or from the settings it opens.
TEST_F(ProfileScreen, EveryAccountScreenIsReachableFromProfileAndSettings) {
    struct Case {
        const char* host;
        const char* row;
        const char* location;
    };
    // `host` is the screen that holds the row and `location` is where a tap must lead; the first
    // three start from the profile, the rest from the settings.
    const Case cases[] = {
        {"ProfileScreen", "contacts", "/contacts"},  {"ProfileScreen", "invites", "/invites"},
        {"ProfileScreen", "settings", "/settings"},  {"SettingsScreen", "devices", "/devices"},
        {"SettingsScreen", "ondevice", "/ondevice"}, {"SettingsScreen", "link-computer", "/link"},
    };
    storeTokens("a", "r");
    storeIdentity("u1", "d1");
    startSettled();
    // Gives the stack a base entry, so each tap adds one level and pop() returns to it.
    ASSERT_TRUE(router()->go(QStringLiteral("/chats")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The previous host goes before the next one is shown; nulling the pointer keeps a deleted
        // object from being used or deleted again.
        delete root;
        root = nullptr;
        showOnly(c.host);
        const int depth = router()->depth();
        tap(c.row);
        ASSERT_EQ(router()->depth(), depth + 1);
        EXPECT_EQ(router()->currentLocation(), QLatin1String(c.location));
        // A location can resolve to a screen name that nothing has registered, so the name is
        // checked as well.
        EXPECT_TRUE(ScreenRegistry::instance().isRegistered(router()->top().screen))
            << router()->top().screen.toStdString();
        router()->pop();
    }
}

// Rows whose screens this edition does not have say so instead of opening an empty page; the
// profile and the settings lead back to where they were opened from.
TEST_F(ProfileScreen, RowsWithoutAScreenSaySoAndBackLinksNameWhereTheyGo) {
    storeTokens("a", "r");
    storeIdentity("u1", "d1");
    startSettled();
    ASSERT_TRUE(router()->go(QStringLiteral("/chats")));
    showOnly("ProfileScreen");
    ASSERT_TRUE(item("formBackLink")) << "the profile has a way back";
    const struct {
        const char* row;
        const char* notice;
    } cases[] = {
        {"bookings", "Мои записи и брони — в следующей версии"},
        {"my-day", "Мой день — в следующей версии"},
        {"cards", "Мои карты — в следующей версии"},
        {"business", "Бизнес-аккаунт — в следующей версии"},
        {"find", "Найти мастера — в следующей версии"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const int depth = router()->depth();
        tap(c.row);
        // An unchanged depth proves that the tap opened no page.
        EXPECT_EQ(router()->depth(), depth);
        EXPECT_EQ(snackText(), QString::fromUtf8(c.notice));
        // Clears the notice so the next row is judged by its own text. The cast gives null when
        // the root is no SnackScope, and the step is then skipped.
        if (auto* snacks = qobject_cast<design::SnackScope*>(root)) snacks->queue()->hideCurrent();
    }

    // The stack is set up before the screen is shown, as the back text depends on the entry below
    // the settings: chats here, the profile further down.
    router()->pushLocation(QStringLiteral("/settings"));
    delete root;
    root = nullptr;
    showOnly("SettingsScreen");
    EXPECT_EQ(model<account::SettingsModel>()->texts().value("back").toString(), QStringLiteral("Назад"))
        << "opened from the rail over the chats";
    // Drops the settings entry, so the stack becomes chats, profile, settings.
    router()->pop();
    router()->pushLocation(QStringLiteral("/profile"));
    router()->pushLocation(QStringLiteral("/settings"));
    delete root;
    root = nullptr;
    showOnly("SettingsScreen");
    EXPECT_EQ(model<account::SettingsModel>()->texts().value("back").toString(), QStringLiteral("Профиль"));
}

TEST_F(ProfileScreen, SignOutLeavesAtOnce) {
    storeTokens("a", "r");
    storeIdentity("u1", "d1");
    show("ProfileScreen", Mode::server);
    tap("sign-out");
    // One tap is enough: no confirmation comes in between, and no server answer is scripted for
    // it.
    EXPECT_TRUE(spinUntil([&] { return account::phoneStepOf(state()) != nullptr; }));
}

}  // namespace
}  // namespace orvel::test
