/*
 * Checks how push notifications become navigation and how push tokens are sent for a signed-in
 * session. A tap or launch payload goes from the fake push service to NotificationRouter, which
 * changes the real app router, and the tests compare the resulting page stack. Tokens take another
 * path: a signed-in state makes the router ask the factory for a registrar, which reads or
 * receives the token and records what it sends. start must run before taps are handled in these
 * tests, while sessionChanged is called by hand.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "shell/notifications/NotificationRouter.h"
#include "shell/notifications/NotificationRoutes.h"
#include "shell/routing/AppRouter.h"
#include "support/FakeTime.h"

namespace orvel::shell {
namespace {

using test::spinUntil;

class FakePushService final : public PushService {
public:
    std::optional<QVariantMap> launch;
    std::optional<PushTokenMap> token;
    // Copies: QCoro moves from an lvalue handed to co_return.
    QCoro::Task<std::optional<QVariantMap>> launchNotification() override { co_return std::optional(launch); }
    QCoro::Task<std::optional<PushTokenMap>> currentToken() override { co_return std::optional(token); }
    QCoro::Task<PushPermission> permissionStatus() override { co_return PushPermission::Granted; }
    QCoro::Task<PushPermission> requestPermission() override { co_return PushPermission::Granted; }
    // Emits the signal directly, which is how a test plays the part of the platform.
    void tap(const QVariantMap& payload) { emit notificationTapped(payload); }
    void newToken(const PushTokenMap& t) { emit tokenChanged(t); }
};

// Follows the registrar rule: sends a non-empty map that differs from the last one sent.
class RecordingRegistrar final : public PushTokenRegistrar {
public:
    RecordingRegistrar(FakePushService& push, QList<PushTokenMap>& sent) : push_(push), sent_(sent) {}
    // Returns true only when something was sent. With no argument the registrar asks the push
    // service for the token, but an empty map counts as given and is dropped without asking.
    QCoro::Task<bool> registerPushToken(std::optional<PushTokenMap> token) override {
        if (!token) token = co_await push_.currentToken();
        const PushTokenMap map = token.value_or(PushTokenMap());
        if (map.isEmpty() || mapsEqual(map, last_)) co_return false;
        sent_.append(map);
        // Kept per registrar, so a new one has an empty last map and sends the same token again.
        last_ = map;
        co_return true;
    }

private:
    FakePushService& push_;
    QList<PushTokenMap>& sent_;
    PushTokenMap last_;
};

// The router under test comes last, since it uses the push service and the app router, and its
// factory reads the fields above. The list sent lives here and not in the registrar, so it keeps
// growing when registrars are replaced.
struct NotificationFixture : ::testing::Test {
    SessionRefreshSignal session{AuthState::signedIn()};
    std::unique_ptr<Router> router = makeAppRouter(session, [] { return true; });
    FakePushService push;
    QList<PushTokenMap> sent;
    int registrarsMade = 0;
    bool haveClient = true;
    NotificationRouter host{push, *router, [this]() -> std::shared_ptr<PushTokenRegistrar> {
                                // Null tells the router that no registrar can be made, and the
                                // counter is left alone.
                                if (!haveClient) return nullptr;
                                ++registrarsMade;
                                return std::make_shared<RecordingRegistrar>(push, sent);
                            }};

    // Lists the page locations from the bottom of the stack to the top.
    QStringList stack() const {
        QStringList out;
        for (const RoutePage& p : router->pages()) out << p.location;
        return out;
    }
};

TEST_F(NotificationFixture, TapsOpenTheRouteAboveTheChatListOrSwitchTabs) {
    host.start();
    // Starting on another tab shows that the /chats at the bottom of the first stack was put there
    // by the tap.
    router->go("/feed");
    struct Case {
        QVariantMap payload;
        QStringList stack;
    };
    // The rows run in order on one router. The last two payloads lead nowhere, so they expect
    // /calls, left there by the call row. The id a/b is not valid, so it opens the chat list
    // alone.
    const Case cases[] = {
        {{{"kind", "message"}, {"conversation_id", "dm:u1:u2"}}, {"/chats", "/chat/dm%3Au1%3Au2"}},
        {{{"kind", "sos"}, {"conversation_id", "sys:bookings"}}, {"/chats", "/bookings"}},
        {{{"kind", "reminder"}, {"kind_of", "plan"}}, {"/chats", "/day"}},
        {{{"kind", "message"}, {"conversation_id", "a/b"}}, {"/chats"}},
        {{{"kind", "call"}}, {"/calls"}},
        {{{"env", "work"}, {"kind", "message"}}, {"/calls"}},  // ignored: the stack stays
        {{{"kind", "unknown"}}, {"/calls"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stack.join(' ').toStdString());
        push.tap(c.payload);
        EXPECT_EQ(stack(), c.stack);
    }
}

// Navigation from a notification passes through the same redirect as any other, so both a chat
// route and the plain start route end on the sign-in page, with one page in the stack.
TEST_F(NotificationFixture, TheRedirectStillAppliesToATapWhileSignedOut) {
    host.start();
    session.setValue(AuthState::phoneStep());
    host.openNotificationRoute({{"kind", "message"}, {"conversation_id", "dm:a:b"}});
    EXPECT_EQ(stack(), QStringList{"/login"}) << "no second sign-in page on top";
    host.openNotificationRoute({{"kind", "waitlist_ready"}});
    EXPECT_EQ(stack(), QStringList{"/login"});
}

TEST_F(NotificationFixture, TheLaunchNotificationIsRoutedOnce) {
    // The payload has to be set before start, which is what reads it.
    push.launch = QVariantMap{{"kind", "booking_update"}};
    host.start();
    host.start();
    ASSERT_TRUE(spinUntil([&] { return router->depth() == 2; }));
    EXPECT_EQ(stack(), (QStringList{"/chats", "/bookings"}));
}

TEST_F(NotificationFixture, EachSignedInStateGetsAFreshRegistrarThatSendsTheTokenOnce) {
    host.start();
    push.token = PushTokenMap{{"fcm", "t1"}};
    // The registrar is not given a token here, so it fetches t1 from the push service and sends
    // it.
    host.sessionChanged(AuthState::signedIn(true));
    ASSERT_TRUE(spinUntil([&] { return sent.size() == 1; }));
    // The same map and an empty map are both held back by the registrar, so the count stays at 1.
    push.newToken({{"fcm", "t1"}});
    push.newToken({});
    test::drainEvents();
    EXPECT_EQ(sent.size(), 1) << "the same token is sent once per registrar";

    // Still signed in, but a new state brings a new registrar. It has sent nothing yet, so t1 goes
    // out again and the count becomes 2.
    host.sessionChanged(AuthState::signedIn(false));  // the new account saved its name
    ASSERT_TRUE(spinUntil([&] { return sent.size() == 2; }));
    // The push service still holds t1 as its current token, so t2 can only come from the map
    // carried by the signal.
    push.newToken({{"fcm", "t2"}});
    ASSERT_TRUE(spinUntil([&] { return sent.size() == 3; }));
    EXPECT_EQ(sent.last(), (PushTokenMap{{"fcm", "t2"}}));

    host.sessionChanged(AuthState::phoneStep());
    EXPECT_EQ(host.registrar(), nullptr);
    // There is no registrar at this point, so t3 is not sent, and it is not kept for a later one
    // either.
    push.newToken({{"fcm", "t3"}});
    haveClient = false;
    host.sessionChanged(AuthState::signedIn(false));
    EXPECT_EQ(host.registrar(), nullptr) << "no API client, no registrar";
    test::drainEvents();
    EXPECT_EQ(sent.size(), 3);
    EXPECT_EQ(registrarsMade, 2);
}

TEST(NoPush, HasNothingAndReportsUnsupported) {
    NoPushService push;
    bool done = false;
    [](NoPushService& p, bool& d) -> QCoro::Task<> {
        EXPECT_FALSE((co_await p.launchNotification()).has_value());
        EXPECT_FALSE((co_await p.currentToken()).has_value());
        EXPECT_EQ(co_await p.permissionStatus(), PushPermission::Unsupported);
        EXPECT_EQ(co_await p.requestPermission(), PushPermission::Unsupported);
        d = true;
    }(push, done);
    // Checked without running the event loop: none of the four calls suspends, so the coroutine
    // has finished by the time the lambda returns.
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace orvel::shell
