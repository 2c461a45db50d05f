/*
 * Checks form layout rules, an action override that answers asynchronously, and a pull-to-refresh
 * model. The override test waits on the real event loop, since its handler suspends on a timer,
 * whereas the refresh test advances a fake clock and so can look just before completion and
 * exactly at it.
 */
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>
#include <stdexcept>

#include "core/async/Spawn.h"
#include "design/kit/forms/AsyncOverrideAction.h"
#include "design/kit/forms/FormLayout.h"
#include "design/kit/forms/RefreshModel.h"
#include "support/FakeMotion.h"
#include "support/FakeTime.h"

using namespace orvel::design;
using orvel::test::RecordingHaptics;

TEST(FormLayout, WideFrom840AndTheBottomInset) {
    EXPECT_FALSE(isWideLayout(839.9));
    EXPECT_TRUE(isWideLayout(840));
    // Comparisons with NaN are false, so a width that is not a number falls to the narrow layout.
    EXPECT_FALSE(isWideLayout(std::nan("")));
    EXPECT_EQ(bottomContentInset(true, 34), 0.0);
    // The narrow layout adds 16 to the inset passed in, 34 + 16 = 50, while the wide one gives 0
    // even for 34.
    EXPECT_EQ(bottomContentInset(false, 34), 50.0);
    EXPECT_EQ(bottomContentInset(false, 0), 16.0);
}

TEST(FormLayout, FieldHintsAndPrefix) {
    struct Case {
        const char* type;
        bool noSuggestions;
    };
    const Case cases[] = {{"text", false}, {"name", false}, {"number", true},
                          {"phone", true}, {"email", true}, {"bogus", false}};
    for (const Case& c : cases) {
        const auto hints = formFieldInputHints(keyboardTypeFromName(c.type));
        // Automatic capitals are off for all the types listed, even plain text; suggestions go
        // away for numbers, phones and e-mail. An unknown type name gets the same result as text.
        EXPECT_TRUE(hints & Qt::ImhNoAutoUppercase) << c.type;
        EXPECT_EQ(bool(hints & Qt::ImhNoPredictiveText), c.noSuggestions) << c.type;
    }
    EXPECT_TRUE(formFieldInputHints(KeyboardType::Number) & Qt::ImhDigitsOnly);
    EXPECT_EQ(formFieldPrefixText("+7"), "+7  ");
    EXPECT_EQ(formFieldPrefixText(""), "");
}

namespace {

// A handler that answers after a real (short) event-loop turn, or fails; `ended` turns true as it does.
QCoro::Task<bool> later(bool answer, bool fail, bool& ended) {
    QTimer timer;
    timer.start(1);
    co_await timer;
    // Set before the throw, so the waiting test sees the end of a failing handler too.
    ended = true;
    if (fail) throw std::runtime_error("clipboard gone");
    co_return answer;
}

}  // namespace

// The fallback runs after the handler has answered false or thrown, provided the overridden action
// has one and is enabled.
TEST(AsyncOverrideActionTest, FallsBackUnlessHandled) {
    struct Case {
        bool answer, fail, enabled, hasFallback;
        int fallbacks;
    };
    const Case cases[] = {
        {true, false, true, true, 0},   {false, false, true, true, 1},
        {false, true, true, true, 1},    // a failing handler falls back, reporting nothing fatal
        {false, false, false, true, 0},  // the ordinary action is disabled
        {false, false, true, false, 0},  // there is none
    };
    int uncaught = 0;
    orvel::setUncaughtErrorHandler([&](std::exception_ptr, const QString&) { ++uncaught; });
    for (const Case& c : cases) {
        int fallbacks = 0;
        bool ended = false;
        AsyncOverrideAction action([&] { return later(c.answer, c.fail, ended); });
        AsyncOverrideAction::Overridden o;
        o.enabled = [&] { return c.enabled; };
        if (c.hasFallback) o.invoke = [&] { ++fallbacks; };
        action.invoke(o);
        EXPECT_EQ(fallbacks, 0);  // invoke returns before the handler has answered
        // The handler ends, then what its answer sets off runs (a second fallback would come there).
        ASSERT_TRUE(orvel::test::spinUntil([&] { return ended; }));
        // The flag turns true inside the handler, before its caller has resumed, so the remaining
        // events must run before the fallbacks are counted. They also have to finish while the
        // locals captured by reference still exist.
        orvel::test::drainEvents();
        EXPECT_EQ(fallbacks, c.fallbacks);
    }
    // The handler refers to the local counter, so it is removed before that goes out of scope.
    orvel::setUncaughtErrorHandler({});
    EXPECT_EQ(uncaught, 0);
}

TEST(RefreshModelTest, PullFromTheEdgeRefreshesAndFailuresAreReported) {
    RecordingHaptics haptics;
    orvel::test::FakeTime time;
    RefreshModel m;
    int failures = 0;
    QObject::connect(&m, &RefreshModel::failed, [&] { ++failures; });
    bool fail = false;
    m.setHandler([&]() -> QCoro::Task<> {
        co_await orvel::sleepFor(time, 500);
        if (fail) throw std::runtime_error("offline");
    });

    // The flag given on press decides for the whole pull; distance does not make up for starting
    // away from the edge.
    m.pressed(false);  // the list was scrolled down when the pull began
    m.pulled(200);
    m.released();
    EXPECT_FALSE(m.refreshing());

    m.pressed(true);
    m.pulled(60);
    EXPECT_FALSE(m.armed());
    m.released();
    EXPECT_FALSE(m.refreshing());

    for (bool failing : {false, true}) {
        fail = failing;
        m.pressed(true);
        m.pulled(RefreshModel::kTriggerDistance);
        EXPECT_TRUE(m.armed());
        m.released();
        EXPECT_TRUE(m.refreshing());
        time.advance(499);
        EXPECT_TRUE(m.refreshing());  // the indicator stays until the refresh ends
        time.advance(1);
        EXPECT_FALSE(m.refreshing());
        EXPECT_EQ(failures, failing ? 1 : 0);
    }
    // One for each of the two pulls that refreshed; the two earlier pulls gave none.
    EXPECT_EQ(haptics.medium, 2);
}
