/*
 * Checks the rules behind the home layout and the swipe pager as plain functions of their
 * arguments, with no window, model or clock. Most of it is tables of input and expected result,
 * with values chosen right at and beside each limit. In the pager rules a negative offset, delta
 * or velocity is leftwards, towards the next tab, and a positive one leads to the previous tab.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "shell/shell/HomeLayout.h"
#include "shell/shell/SwipePagerRules.h"

namespace orvel::shell {
namespace {

TEST(HomeLayoutRules, WidthsDecideTheLayoutAndTheSidePanelNeedsAllItsConditions) {
    struct Case {
        double width;
        bool panelOn;
        int tab;
        std::optional<QString> openChat;
        HomeLayout expected;
    };
    // The expected layout reads: wide, list column width, side panel shown, chat pane. A narrow
    // layout gives 0 and an empty pane even with a chat open, as at 839.9. The id "orvel" is
    // matched exactly: "Orvel" is an ordinary chat and keeps the side panel.
    const Case cases[] = {
        {839, true, TabChats, {}, {false, 0, false, ChatPane::Empty}},
        {839.9, true, TabChats, QString("c1"), {false, 0, false, ChatPane::Empty}},
        {840, true, TabChats, {}, {true, 330, false, ChatPane::Empty}},
        {1199, true, TabChats, QString("c1"), {true, 330, false, ChatPane::Chat}},
        {1200, true, TabChats, {}, {true, 380, false, ChatPane::Empty}},
        {1439, true, TabChats, {}, {true, 380, false, ChatPane::Empty}},
        {1440, true, TabChats, {}, {true, 380, true, ChatPane::Empty}},
        {1440, true, TabFeed, QString("c1"), {true, 380, true, ChatPane::Chat}},
        {1440, true, TabAssistant, {}, {true, 380, false, ChatPane::Empty}},
        {1440, true, TabChats, QString("orvel"), {true, 380, false, ChatPane::Assistant}},
        {1440, true, TabChats, QString("Orvel"), {true, 380, true, ChatPane::Chat}},
        {1440, false, TabChats, {}, {true, 380, false, ChatPane::Empty}},
        {2560, true, TabCalls, {}, {true, 380, true, ChatPane::Empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " tab " << c.tab << " panel " << c.panelOn);
        EXPECT_EQ(homeLayoutFor(c.width, c.panelOn, c.tab, c.openChat), c.expected);
    }
}

TEST(HomeLayoutRules, TheShownThemeFollowsTheModeAndThePlatform) {
    using K = OrvelThemeKind;
    // The last argument is whether the platform is dark, and it counts in System mode alone. When
    // the result is not dark, the chosen kind is kept, Warm or Day.
    EXPECT_EQ(shownThemeKind(ThemeMode::Dark, K::Warm, false), K::Dark);
    EXPECT_EQ(shownThemeKind(ThemeMode::Light, K::Warm, true), K::Warm);
    EXPECT_EQ(shownThemeKind(ThemeMode::System, K::Day, false), K::Day);
    EXPECT_EQ(shownThemeKind(ThemeMode::System, K::Warm, true), K::Dark);
}

TEST(HomeLayoutRules, BadgeTextAndSwanHeaderSide) {
    EXPECT_EQ(countBadgeText(3), QStringLiteral("3"));
    EXPECT_EQ(countBadgeText(99), QStringLiteral("99"));
    EXPECT_EQ(countBadgeText(100), QStringLiteral("99+"));
    EXPECT_EQ(countBadgeText(120), QStringLiteral("99+"));
    // A new size starts at its limit: 699 still gives 88, while 700 gives 112, and 900 gives 160.
    EXPECT_EQ(swanHeaderSide(699), 88);
    EXPECT_EQ(swanHeaderSide(700), 112);
    EXPECT_EQ(swanHeaderSide(899), 112);
    EXPECT_EQ(swanHeaderSide(900), 160);
}

TEST(HomeLayoutRules, SwanHeaderBreathesInAndOutOverSixPointFourSeconds) {
    // One breath lasts 6.4 seconds with its peak at 3.2; the last case shows that the second
    // breath repeats the first.
    const struct {
        double seconds, breath;
    } cases[] = {{0, 0}, {1.6, 0.5}, {3.2, 1}, {4.8, 0.5}, {6.4, 0}, {6.4 + 3.2, 1}};
    for (const auto& c : cases) EXPECT_NEAR(swanHeaderBreath(c.seconds), c.breath, 1e-6) << c.seconds;
    // A straight line from 0 to 0.5 in 1.6 seconds would be at about 0.156 after half a second,
    // and the eased curve has to lie below it.
    EXPECT_LT(swanHeaderBreath(0.5), 0.5 * 0.5 / 1.6) << "eased in: slower than linear at the start";
}

TEST(SwipePager, DragFollowsTheFingerHalfwayAndResistsAtTheEnds) {
    struct Case {
        double offset, delta;
        int index;
        double expected;
    };
    // With a neighbour on that side the page moves half the delta, without one 12 % of it: -100
    // gives -50 on the first tab but -12 on the last.
    const Case cases[] = {
        {0, -100, 0, -50},                     // towards the feed tab
        {0, 100, 0, 12},                       // first tab, rightwards: resisted
        {0, 100, 1, 50},   {0, -100, 3, -12},  // last tab, leftwards: resisted
        {-30, 40, 1, -10},                     // crosses back over zero: measured on the side it lands on
        {-30, 20, 0, -20},                     // still left of zero on the first tab: next tab exists
        {10, -20, 0, 0},                       // lands left of zero: the next tab exists, so half the finger
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " + " << c.delta << " at " << c.index);
        EXPECT_DOUBLE_EQ(pager::dragUpdate(c.offset, c.delta, c.index, TabCount), c.expected);
    }
}

TEST(SwipePager, ReleaseSwitchesByFlingOrProgressAndNeverOnAFastFlingBack) {
    const double w = 400;  // half width 200; progress threshold 0.33/1.4*200 = 47.14 px
    struct Case {
        const char* what;
        double offset, vx;
        int index;
        std::optional<int> switchTo;
    };
    // Progress is the offset over half the width, times 1.4, and has to pass 0.33: 48 px give
    // 0.336, 47 px give 0.329. A fling has to be faster than 650, so 650 itself does not switch. A
    // drift back at 200 still lets the distance decide, while 260 prevents the switch.
    const Case cases[] = {
        {"rest", 0, -2000, 1, std::nullopt},
        {"slow past the threshold", -48, 0, 1, 2},
        {"slow short of it", -47, 0, 1, std::nullopt},
        {"slow backwards drift still switches", -48, 200, 1, 2},
        {"fast fling back", -150, 260, 1, std::nullopt},
        {"fling at 651", -1, -651, 1, 2},
        {"fling at 650", -1, -650, 1, std::nullopt},
        {"towards the previous tab", 60, 0, 1, 0},
        {"first tab rightwards never switches", 190, 3000, 0, std::nullopt},
        {"last tab leftwards never switches", -190, -3000, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pager::EndDecision d = pager::dragEnd(c.offset, c.vx, w, c.index, TabCount);
        EXPECT_EQ(d.switchTo, c.switchTo);
        if (c.switchTo) {
            // On a switch the offset jumps to the side the new tab comes from, 400 * 0.22 = 88 px
            // to the right for the next tab. Otherwise it stays where the finger left it, and
            // settling starts there.
            const int dir = *c.switchTo - c.index;
            EXPECT_DOUBLE_EQ(d.offset, dir * w * 0.22);
        } else {
            EXPECT_DOUBLE_EQ(d.offset, c.offset);
        }
    }
    // About 12 % of the width switches on a slow drag, whatever the width.
    EXPECT_TRUE(pager::dragEnd(-0.12 * 1000, 0, 1000, 1, TabCount).switchTo);
    // Half of 1000 is 500, so 110 px give a progress of 0.308, short of 0.33, while the 120 px
    // above give 0.336.
    EXPECT_FALSE(pager::dragEnd(-0.11 * 1000, 0, 1000, 1, TabCount).switchTo);
    // With a width of 0 there is no progress to measure, and even a fling at 5000 must not switch.
    EXPECT_FALSE(pager::dragEnd(-10, -5000, 0, 1, TabCount).switchTo) << "an unlaid pager only settles";
}

TEST(SwipePager, OpacityAndHandedOverDrags) {
    EXPECT_DOUBLE_EQ(pager::opacity(0, 400), 1.0);
    // The page fades by offset over width: 100 / 400 leaves 0.75. At 300 that would leave 0.25,
    // but the value stops at 0.5.
    EXPECT_DOUBLE_EQ(pager::opacity(-100, 400), 0.75);
    EXPECT_DOUBLE_EQ(pager::opacity(300, 400), 0.5);
    EXPECT_TRUE(pager::acceptsDrag(1, +1, TabCount));  // rightwards: the previous tab exists
    EXPECT_FALSE(pager::acceptsDrag(0, +1, TabCount));
    // A leftward drag needs a next tab, which the first tab has and the last one, index 3, does
    // not.
    EXPECT_TRUE(pager::acceptsDrag(0, -1, TabCount));
    EXPECT_FALSE(pager::acceptsDrag(3, -1, TabCount));
}

}  // namespace
}  // namespace orvel::shell
