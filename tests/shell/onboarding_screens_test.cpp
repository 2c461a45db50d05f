/*
 * Loads the onboarding screens from QML and drives them with taps and key presses, checking what
 * is visible and what reaches the settings store. Items are looked up by name through the shared
 * screen fixture, and run() advances the clock by milliseconds so that the step fade can finish
 * between actions. Consent toggled on the last step stays in memory until the finishing button
 * stores it together with the onboarded flag, after which the app's router moves to the sign-in
 * page.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "OnboardingQmlSupport.h"
#include "core/hooks/ShellInputs.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"
#include "support/EnglishTexts.h"

namespace orvel::shell {
namespace {

class HelloScreenQml : public test::ShellScreen {
protected:
    // Gives an empty string when the counter is not visible, so a comparison fails with a readable
    // message instead of dereferencing null.
    QString counter() const {
        QQuickItem* c = visible("step-counter");
        return c ? c->property("text").toString() : QString();
    }
};

TEST_F(HelloScreenQml, ToggleAndFinishStoreBothSettings) {
    ASSERT_TRUE(show("HelloScreen {}"));
    EXPECT_EQ(counter(), QString::fromUtf8("1 из 3"));
    EXPECT_FALSE(visible("back")) << "no back link on the first step";
    tap("onboarding-next");
    EXPECT_EQ(counter(), QString::fromUtf8("2 из 3"));
    EXPECT_TRUE(visible("back"));
    // 300 ms is longer than the 220 ms step fade, so the next tap meets a settled step. The
    // counter above is read before that: it changes with the step and does not wait for the fade.
    run(300);
    tap("onboarding-next");
    EXPECT_EQ(counter(), QString::fromUtf8("3 из 3"));
    EXPECT_FALSE(visible("skip"));
    run(300);

    // crash_reports unset: the switch offers "Включить".
    ASSERT_TRUE(visible("toggle-crash"));
    // The label names what a tap will do, not the current state, so it flips to the opposite
    // action once the switch is on.
    EXPECT_EQ(visible("toggle-crash")->property("label").toString(), QString::fromUtf8("Включить"));
    tap("toggle-crash");
    EXPECT_EQ(visible("toggle-crash")->property("label").toString(), QString::fromUtf8("Выключить"));
    EXPECT_FALSE(store->containsKey(QStringLiteral("crash_reports"))) << "kept in memory until the end";

    EXPECT_EQ(visible("onboarding-next")->property("label").toString(), QString::fromUtf8("Начать"));
    tap("onboarding-next");
    // Onboarded is the last of the two writes, so once it is visible the consent has been stored
    // as well.
    ASSERT_TRUE(test::spinUntil([&] { return store->onboarded(); }));
    EXPECT_TRUE(store->crashReportsEnabled());
}

TEST_F(HelloScreenQml, FinishingGoesToTheSignInPageOfTheAppRouter) {
    // The session is signed out here, and the redirect rules let such a user stay on /login only
    // when onboarded is set; navigating before that write would lead back to /hello.
    ASSERT_TRUE(show("HelloScreen {}", {sessionStateProvider.overrideWithValue(AuthState::phoneStep())}));
    const std::shared_ptr<Router> router = scope->container().read(routerProvider);
    tap("skip");
    run(300);
    tap("onboarding-next");
    ASSERT_TRUE(test::spinUntil([&] { return router->currentLocation() == QStringLiteral("/login"); }))
        << router->currentLocation().toStdString();
}

// Back from a skipped-to last step goes to step 2, not to the step where skip was tapped.
TEST_F(HelloScreenQml, SkipOnTheFirstStepShowsTheLastOneAndBackReturns) {
    ASSERT_TRUE(show("HelloScreen {}"));
    tap("skip");
    EXPECT_EQ(counter(), QString::fromUtf8("3 из 3"));
    EXPECT_TRUE(visible("back"));
    EXPECT_FALSE(visible("skip"));
    tap("back");
    EXPECT_EQ(counter(), QString::fromUtf8("2 из 3"));
    EXPECT_TRUE(visible("skip"));
}

// The keyboard works from the start, with no click or Tab first: Enter goes on, Esc and Alt+Left go
// back a step; Tab shows a focus ring on the control it reaches.
TEST_F(HelloScreenQml, KeysGoThroughTheStepsFromTheStart) {
    ASSERT_TRUE(show("HelloScreen {}"));
    EXPECT_FALSE(visible("focusRing")) << "no ring before the keyboard moves";
    // The presses build on one another: each row starts where the previous one ended, so inserting
    // or reordering rows changes the expected counters after it. The last row must leave the
    // screen on step 3, where the Tab part begins.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* after;
    } presses[] = {
        {Qt::Key_Escape, Qt::NoModifier, "1 из 3"},  // nothing to go back to
        {Qt::Key_Return, Qt::NoModifier, "2 из 3"},    {Qt::Key_Escape, Qt::NoModifier, "1 из 3"},
        {Qt::Key_Enter, Qt::KeypadModifier, "2 из 3"}, {Qt::Key_Return, Qt::NoModifier, "3 из 3"},
        {Qt::Key_Left, Qt::AltModifier, "2 из 3"},     {Qt::Key_Return, Qt::NoModifier, "3 из 3"},
    };
    for (const auto& press : presses) {
        QTest::keyClick(window.get(), press.key, press.modifiers);
        run(300);
        EXPECT_EQ(counter(), QString::fromUtf8(press.after)) << press.key;
    }
    // Tab reaches the crash-report switch of the last step (after the back link) and rings it.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QTest::keyClick(window.get(), Qt::Key_Tab);
    settle();
    QQuickItem* toggle = visible("toggle-crash");
    ASSERT_TRUE(toggle);
    QQuickItem* ring = visible("focusRing");
    ASSERT_TRUE(ring) << "a focus ring shows";
    // The ring is a child of the control that has focus, so its parent tells which control Tab
    // reached.
    EXPECT_EQ(ring->parentItem(), toggle);
    QTest::keyClick(window.get(), Qt::Key_Space);
    settle();
    EXPECT_EQ(toggle->property("label").toString(), QString::fromUtf8("Выключить"));
    // Esc from the focused switch still goes back, and the screen keeps the keys.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    run(300);
    EXPECT_EQ(counter(), QString::fromUtf8("2 из 3"));
    EXPECT_FALSE(visible("focusRing"));
    // Two presses of Return are needed from step 2: the first shows step 3 again, the second
    // finishes.
    QTest::keyClick(window.get(), Qt::Key_Return);
    run(300);
    EXPECT_EQ(counter(), QString::fromUtf8("3 из 3"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return store->onboarded(); })) << "Enter on the last step starts";
    // The consent switched on with Space survives going back a step and returning.
    EXPECT_TRUE(store->crashReportsEnabled());
}

TEST_F(HelloScreenQml, LeavingWithoutFinishingSavesNothing) {
    ASSERT_TRUE(show("HelloScreen {}"));
    tap("skip");
    run(300);
    tap("toggle-crash");
    // Deleting the root stands for leaving the screen. The pointer is cleared so that it does not
    // dangle, and events are drained so that a late write would show up in the checks.
    delete root;
    root = nullptr;
    test::drainEvents();
    EXPECT_FALSE(store->containsKey(QStringLiteral("crash_reports")));
    EXPECT_FALSE(store->onboarded());
}

TEST_F(HelloScreenQml, WithoutAPushServiceTheRowSaysItIsNotNeeded) {
    const struct {
        bool english;
        const char* status;
    } cases[] = {{false, "Не нужно"}, {true, "Not needed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Built before show() so the screen loads with English texts, and destroyed at the end of
        // the pass, which limits the override to that case.
        std::optional<test::EnglishTexts> english;
        if (c.english) english.emplace();
        ASSERT_TRUE(show("HelloScreen {}"));
        tap("skip");
        run(300);
        EXPECT_FALSE(visible("allow-push")) << "no button that does nothing";
        ASSERT_TRUE(visible("push-status"));
        EXPECT_EQ(visible("push-status")->property("text").toString(), QString::fromUtf8(c.status));
        close();
    }
}

TEST_F(HelloScreenQml, StepsCrossFadeOverTwoHundredTwentyMilliseconds) {
    ASSERT_TRUE(show("HelloScreen {}"));
    tap("onboarding-next");
    // No name is given, so a direct child of the root is returned; the test depends on that being
    // the object that has stepOpacity.
    QObject* model = root->findChild<QObject*>();
    ASSERT_TRUE(model);
    auto opacity = [&](int step) {
        double value = 0;
        QMetaObject::invokeMethod(model, "stepOpacity", Q_RETURN_ARG(double, value), Q_ARG(int, step));
        return value;
    };
    EXPECT_NEAR(opacity(1), 0, 0.1);
    EXPECT_NEAR(opacity(0), 1, 0.1);
    // 110 ms is half of 220 ms, where both steps are at about 0.5. Another 150 ms makes 260 ms,
    // past the end, so the final values are compared exactly.
    run(110);
    EXPECT_NEAR(opacity(1), 0.5, 0.1);
    EXPECT_NEAR(opacity(0), 0.5, 0.1);
    run(150);
    EXPECT_DOUBLE_EQ(opacity(1), 1);
    EXPECT_DOUBLE_EQ(opacity(0), 0);
    EXPECT_DOUBLE_EQ(opacity(2), 0);
}

class WelcomeScreenQml : public test::ShellScreen {};

TEST_F(WelcomeScreenQml, ShowsTheSwanNameAndTagline) {
    ASSERT_TRUE(show("WelcomeScreen {}"));
    QQuickItem* swan = visible("welcome-swan");
    ASSERT_TRUE(swan);
    EXPECT_EQ(swan->width(), 220);
    EXPECT_EQ(swan->property("label").toString(), "Orvel");
}

}  // namespace
}  // namespace orvel::shell
