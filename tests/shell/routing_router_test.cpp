/*
 * Checks the route table and the router built on it. The table turns a location into a page with a
 * screen and its arguments; the router keeps a stack of such pages, runs locations through the
 * redirect before showing them, and runs it again when the session signal changes. Going replaces
 * the stack, pushing adds a page and can be awaited for a result, and the four tab roots share one
 * shell page that remembers a location per branch.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include <QSignalSpy>

#include "core/async/Spawn.h"
#include "core/navigation/RouteArgs.h"
#include "shell/routing/AppRouter.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

using test::spinUntil;

// The index of a pattern is its place in the match order. The empty pattern is the tab shell,
// thirteenth in the list and therefore index 12.
TEST(RouteTable, HoldsTheRoutesInMatchOrderWithTheShellAsEntry13) {
    const QStringList patterns = {"/",         "/login",    "/hello",     "/link-pc",  "/link",     "/welcome",
                                  "/invites",  "/devices",  "/cards",     "/ondevice", "/memory",   "/secretary",
                                  "",          "/chat/:id", "/contacts",  "/profile",  "/settings", "/bookings",
                                  "/day",      "/health",   "/notes",     "/tasks",    "/habits",   "/money",
                                  "/business", "/find",     "/call/:peer"};
    const RouteTable& table = RouteTable::application();
    ASSERT_EQ(table.routes().size(), patterns.size());
    for (int i = 0; i < patterns.size(); ++i) {
        EXPECT_EQ(table.routes()[i].pattern, patterns[i]) << i;
        // The shell has no path of its own; it is reached through its tab roots, which are checked
        // below.
        if (patterns[i].isEmpty()) continue;
        // Parameter routes are probed with a value; fixed ones as written.
        const QString probe = patterns[i].contains(':') ? patterns[i].section(':', 0, 0) + "x" : patterns[i];
        // Getting the same index back also proves that no earlier route catches the location
        // first.
        EXPECT_EQ(table.resolve(probe)->routeIndex, i) << probe.toStdString();
    }
    const QStringList roots = {"/chats", "/feed", "/orvel", "/calls"};
    const QStringList tabs = {"ChatListTab", "FeedTab", "AssistantTab", "CallsTab"};
    // The position in the list is the branch number, the same number switchTab() and currentTab()
    // use.
    for (int i = 0; i < 4; ++i) {
        const auto page = table.resolve(roots[i]);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->routeIndex, 12);
        EXPECT_EQ(page->branch, i);
        EXPECT_EQ(page->screen, QStringLiteral("HomeScaffold"));
        EXPECT_EQ(page->screenArguments.value("branchScreen").toString(), tabs[i]);
    }
}

TEST(RouteTable, BuildsEachScreenWithItsArguments) {
    const RouteTable& table = RouteTable::application();
    struct Case {
        QString location;
        QString screen;
        QVariantMap screenArguments;
    };
    // The assistant screen is chosen by an exact, case-sensitive id, so "Orvel" is an ordinary
    // chat. A token that is too short or an absent sector still produces its key, with an invalid
    // QVariant as the value, and a query the screen does not use is not passed on.
    const Case cases[] = {
        {"/chat/orvel", "AssistantChatScreen", {{"chatId", "orvel"}, {"key", "orvel"}, {"embedded", false}}},
        {"/chat/Orvel", "ChatScreen", {{"chatId", "Orvel"}, {"key", "Orvel"}, {"embedded", false}}},
        {"/link-pc", "LinkComputerScreen", {{"pollIntervalMs", 2000}}},
        {"/link#abcdefghijklmnop", "ApproveComputerScreen", {{"token", "abcdefghijklmnop"}}},
        {"/link#short", "ApproveComputerScreen", {{"token", QVariant()}}},
        {"/find?sector=beauty", "CatalogScreen", {{"sector", "beauty"}}},
        {"/find", "CatalogScreen", {{"sector", QVariant()}}},
        {"/settings?x=1", "SettingsScreen", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        const auto page = table.resolve(c.location);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->screen, c.screen);
        EXPECT_EQ(page->screenArguments, c.screenArguments);
    }
    // The name "peer" appears both in the path and in the query to show which wins: the screen
    // gets the decoded path value "p 1", while the general page arguments let the query value "q"
    // replace it.
    const auto call = table.resolve("/call/p%201?video=1&m=a,b&peer=q");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->screenArguments.value("peer").toString(), QStringLiteral("p 1"));
    EXPECT_EQ(call->screenArguments.value("members").toStringList(), (QStringList{"a", "b"}));
    // The page arguments: path parameters, then the query over them.
    EXPECT_EQ(call->arguments.value("peer").toString(), QStringLiteral("q"));
    EXPECT_EQ(call->arguments.value("video").toString(), QStringLiteral("1"));

    // Matching is case-sensitive and covers the whole path: a missing or empty id, an extra
    // segment and a tab root with something after it all match nothing.
    for (const char* missing : {"/nowhere", "/chat", "/chat/", "/chat/a/b", "/Chats", "/chats/x", "//"}) {
        SCOPED_TRACE(missing);
        EXPECT_FALSE(table.resolve(missing).has_value());
    }
}

// A router over the application's route table and redirect, driven by a session signal.
struct RouterFixture : ::testing::Test {
    // The router is declared last because its initializer uses the session and its callback reads
    // onboarded. Members are destroyed in reverse order, so the router also goes before the things
    // it refers to.
    SessionRefreshSignal session{AuthState::signedIn()};
    bool onboarded = true;
    std::unique_ptr<Router> router = makeAppRouter(session, [this] { return onboarded; });

    // Lists the stack from the bottom page to the top one.
    QStringList locations() const {
        QStringList out;
        for (const RoutePage& p : router->pages()) out << p.location;
        return out;
    }
};

TEST_F(RouterFixture, StartsAtRootAndFollowsTheSessionOnRefresh) {
    // A second router is needed because the fixture's own starts signed in; this one begins while
    // the session is still being restored.
    SessionRefreshSignal restoring{AuthState::starting()};
    auto fresh = makeAppRouter(restoring, [] { return false; });
    EXPECT_EQ(fresh->currentLocation(), QStringLiteral("/"));
    // Until the session is known, the redirect sends other locations to the root, so this request
    // does not take the user to the chat.
    fresh->go("/chat/x");
    EXPECT_EQ(fresh->currentLocation(), QStringLiteral("/"));

    // Nobody navigates here or below: changing the session value alone reruns the redirect on the
    // current location.
    restoring.setValue(AuthState::phoneStep());
    EXPECT_EQ(fresh->currentLocation(), QStringLiteral("/hello"));
    restoring.setValue(AuthState::signedIn(true));
    EXPECT_EQ(fresh->currentLocation(), QStringLiteral("/welcome"));
    restoring.setValue(AuthState::signedIn(false));
    EXPECT_EQ(fresh->currentLocation(), QStringLiteral("/chats"));
    EXPECT_EQ(fresh->top().screen, QStringLiteral("HomeScaffold"));
}

TEST_F(RouterFixture, PushIsAwaitableAndPopHandsBackTheResult) {
    router->go("/chats");
    std::optional<QVariant> result;
    // The router and the result are passed as arguments instead of being captured. Arguments are
    // copied into the coroutine frame, while captures would die with the temporary lambda at the
    // end of this statement, before the coroutine resumes. The pointed-to result must live until
    // the push has ended.
    spawn([](Router* r, std::optional<QVariant>* out) -> QCoro::Task<> { *out = co_await r->push("/settings"); }(
                                                          router.get(), &result));
    // The page is on the stack as soon as the coroutine suspends, while its result is still
    // pending.
    EXPECT_EQ(locations(), (QStringList{"/chats", "/settings"}));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(router->pop(QVariant(true)));
    // The waiting coroutine may resume through the event loop, so the result is waited for rather
    // than read right after pop().
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, QVariant(true));
    EXPECT_FALSE(router->pop()) << "the last page stays";
}

TEST_F(RouterFixture, GoReplacesTheStackAndEndsPendingPushes) {
    router->go("/chats");
    std::optional<QVariant> result;
    spawn([](Router* r, std::optional<QVariant>* out) -> QCoro::Task<> { *out = co_await r->push("/profile"); }(
                                                          router.get(), &result));
    // Puts a third page over the one being awaited, so go() has to end a push that is not on top.
    router->pushLocation("/settings");
    EXPECT_EQ(router->depth(), 3);
    router->go("/feed");
    EXPECT_EQ(locations(), QStringList{"/feed"});
    EXPECT_EQ(router->currentTab(), 1);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    // A push ended by go() completes with an invalid QVariant, which tells the caller that no page
    // handed back a result.
    EXPECT_FALSE(result->isValid());
}

TEST_F(RouterFixture, PushingATabRootGoesToIt) {
    router->go("/settings");
    // A tab root is never stacked over another page: the push acts like go(), so /settings
    // disappears.
    router->pushLocation("/calls");
    EXPECT_EQ(locations(), QStringList{"/calls"});
    EXPECT_EQ(router->currentTab(), 3);
}

TEST_F(RouterFixture, PushedLocationsAreRedirectedToo) {
    router->go("/chats");
    router->pushLocation("/memory");
    // The memory screen is off by default, so its location turns into /settings, and the
    // redirected page is what gets pushed.
    EXPECT_EQ(locations(), (QStringList{"/chats", "/settings"}));
}

TEST_F(RouterFixture, ARedirectedPushAddsNoCopyOfTheTopPage) {
    // Onboarded is true in this fixture, so signing out leads to /login and not to /hello.
    session.setValue(AuthState::phoneStep());
    ASSERT_EQ(locations(), QStringList{"/login"});
    // The redirect answers /login, which is already on top, so nothing is added.
    router->pushLocation("/chat/x");
    EXPECT_EQ(locations(), QStringList{"/login"});
    router->pushLocation("/link-pc");
    router->pushLocation("/link-pc");  // not redirected: pushed again
    EXPECT_EQ(locations(), (QStringList{"/login", "/link-pc", "/link-pc"}));
}

TEST_F(RouterFixture, BranchesKeepTheirLocationAndTheCurrentTabReturnsToItsRoot) {
    QSignalSpy tabs(router.get(), &Router::currentTabChanged);
    QSignalSpy resets(router.get(), &Router::branchReset);
    router->go("/chats");
    router->go("/feed?post=7");
    router->switchTab(0);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/chats"));
    // Returning to another branch restores the location it was left at, query included.
    router->switchTab(1);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/feed?post=7")) << "the branch kept its location";
    router->switchTab(1);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/feed")) << "again: back to the root";
    router->switchTab(1);
    // One reset for the two repeated switches: the first takes the branch from /feed?post=7 to its
    // root, the second finds it already there.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(resets.takeFirst().at(0).toInt(), 1);
    // Branch numbers run from 0 to 3; anything outside that range is ignored.
    router->switchTab(7);
    router->switchTab(-1);
    EXPECT_EQ(router->currentTab(), 1);
    EXPECT_GE(tabs.count(), 2);
}

TEST_F(RouterFixture, RefreshMovesAPushedPageWhenTheSessionEnds) {
    router->go("/chats");
    router->pushLocation("/settings");
    // Must change before the session does, since setting the session runs the redirect at once and
    // reads this flag.
    onboarded = false;
    session.setValue(AuthState::phoneStep());
    // Both stacked pages are now off limits and lead to /hello; the stack shrinks to a single page
    // instead of holding it twice.
    EXPECT_EQ(locations(), QStringList{"/hello"});
    session.setValue(AuthState::phoneStep());  // no change, no navigation
    EXPECT_EQ(locations(), QStringList{"/hello"});
}

TEST(Router, ARedirectLoopOrLongChainFailsWithoutChangingTheStack) {
    const RouteTable& table = RouteTable::application();
    // "/a1" -> "/a2" -> ... each hop one redirect.
    Router::Redirect chain = [](const Location& l) -> std::optional<QString> {
        if (l.path == "/loop") return QStringLiteral("/loop2");
        if (l.path == "/loop2") return QStringLiteral("/loop");
        if (l.path.startsWith("/hop")) {
            // "/hop" is four characters long, so the rest is the number of hops left before
            // /settings.
            const int n = l.path.mid(4).toInt();
            if (n > 0) return QStringLiteral("/hop%1").arg(n - 1);
            return QStringLiteral("/settings");
        }
        return std::nullopt;
    };
    Router router(table, chain, "/chats");
    QSignalSpy failed(&router, &Router::navigationFailed);

    EXPECT_TRUE(router.go("/hop4"));  // hop4..hop0, then /settings: 5 redirects
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/settings"));
    // One hop more than the case above, which sets the limit at five redirects for one navigation.
    EXPECT_FALSE(router.go("/hop5"));  // 6 redirects
    EXPECT_FALSE(router.go("/loop"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/settings"));
    // One failure for the long chain and one for the loop; the second signal argument carries the
    // reason.
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("too many redirects"));
    EXPECT_EQ(failed.at(1).at(1).toString(), QStringLiteral("redirect loop"));

    std::optional<QVariant> result;
    spawn([](Router* r, std::optional<QVariant>* out) -> QCoro::Task<> { *out = co_await r->push("/loop"); }(&router,
                                                                                                             &result));
    // No waiting is needed here: the failed push never suspends for a page, so the coroutine has
    // finished when spawn() returns.
    EXPECT_TRUE(result.has_value()) << "a failed push completes at once";
    EXPECT_EQ(router.depth(), 1);
}

TEST(Router, AnUnknownLocationShowsTheNotFoundPage) {
    // An empty redirect function is allowed and means locations are used as given. The unknown
    // location is kept with its query and is not replaced by a fallback path.
    Router router(RouteTable::application(), {}, "/nowhere?x=1");
    EXPECT_EQ(router.top().screen, QString::fromLatin1(Router::kNotFoundScreen));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/nowhere?x=1"));
    // The router still works after a not-found page, and the id is decoded on the way: %41 is "A".
    EXPECT_TRUE(router.go("/chat/%41"));
    EXPECT_EQ(router.top().arguments.value("id").toString(), QStringLiteral("A"));
}

TEST(Router, TheShellKeepsItsPageKeyAcrossTabsButNotAcrossOtherPages) {
    Router router(RouteTable::application(), {}, "/chats");
    const QString shell = router.top().key;
    router.go("/feed");
    router.switchTab(3);
    EXPECT_EQ(router.top().key, shell);
    // Going to a page outside the shell drops the shell page, so coming back creates a new one
    // with another key.
    router.go("/settings");
    router.go("/chats");
    EXPECT_NE(router.top().key, shell);
}

TEST(Router, PagesHaveDistinctKeysAndTheViewListNamesThem) {
    Router router(RouteTable::application(), {}, "/chats");
    router.pushLocation(chatRoutePath("dm:a:b"));
    // The same chat is pushed twice on purpose: two pages with equal locations must still get
    // different keys.
    router.pushLocation(chatRoutePath("dm:a:b"));
    const QVariantList pages = router.pagesForView();
    ASSERT_EQ(pages.size(), 3);
    QSet<QString> keys;
    for (const QVariant& p : pages) keys.insert(p.toMap().value("key").toString());
    EXPECT_EQ(keys.size(), 3);
    // The name is the route pattern, not the location, so it is the same for every chat.
    EXPECT_EQ(pages[1].toMap().value("name").toString(), QStringLiteral("/chat/:id"));
    EXPECT_EQ(pages[1].toMap().value("screen").toString(), QStringLiteral("ChatScreen"));
}

}  // namespace
}  // namespace orvel::shell
