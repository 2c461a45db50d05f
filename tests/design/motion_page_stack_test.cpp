/*
 * Runs a page stack on fake frame time and checks how pages enter, leave and follow a finger or
 * the system back gesture. Each route has a progress from 0 to 1, from which its own offset and
 * opacity and those of the page it covers follow. Gestures set that progress directly, and their
 * end either pops the route or returns it to 1. A popped route stays in the stack until its leave
 * run ends, so the tests advance the motion before they expect a settled stack.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "design/motion/Curves.h"
#include "design/motion/PageStack.h"
#include "support/FakeMotion.h"

using namespace orvel::design;
using orvel::test::FakeMotion;

namespace {

PageRoute::Options page(const QString& name) {
    PageRoute::Options o;
    o.name = name;
    return o;
}

class PageStackTest : public ::testing::Test {
protected:
    // Declared before the stack so that it is built first and destroyed last: the stack's
    // animations have their fake time for as long as the stack exists.
    FakeMotion motion;
    PageStack stack;

    // A stack of two settled pages; answers the top one.
    PageRoute* twoPages(double width = 400) {
        stack.push(page("/chats"));
        PageRoute* top = stack.push(page("/profile"));
        // One second outlasts the push transition, so callers begin with the top page at progress
        // 1.
        motion.run(1000);
        // The width turns pixels into progress: at 400, a drag of 100 px takes away 0.25.
        top->setSwipeWidth(width);
        return top;
    }
};

}  // namespace

TEST(PageTransitionValues, FollowTheCurvedAnimations) {
    struct Case {
        double primary, secondary;
        PageTransitionValues expected;
    };
    // Primary 0.225 leaves an offset of 1 - 0.225 = 0.775 and is half of the 0 to 0.45 opacity
    // interval, hence 0.5. Secondary 0.4 moves the covered page by -0.28 * 0.4 = -0.112.
    const Case cases[] = {
        {0.0, 0.0, {1.0, 0.0, 0.0, 1.0}},    {1.0, 0.0, {0.0, 0.0, 1.0, 1.0}},   {0.225, 0.0, {0.775, 0.0, 0.5, 1.0}},
        {1.0, 0.4, {0.0, -0.112, 1.0, 0.5}}, {1.0, 1.0, {0.0, -0.28, 1.0, 0.0}},
    };
    for (const Case& c : cases) {
        const PageTransitionValues v = pageTransitionFromCurved(c.primary, c.secondary);
        EXPECT_NEAR(v.incomingOffset, c.expected.incomingOffset, 1e-12);
        EXPECT_NEAR(v.outgoingOffset, c.expected.outgoingOffset, 1e-12);
        EXPECT_NEAR(v.incomingOpacity, c.expected.incomingOpacity, 1e-12);
        EXPECT_NEAR(v.coveredOpacity, c.expected.coveredOpacity, 1e-12);
    }
}

TEST(TransitionCurveLatch, KeepsTheForwardCurveWhenTurnedRound) {
    // The object remembers the curve chosen when a run began, so the order of these calls matters.
    TransitionCurve curve;
    EXPECT_NEAR(curve.apply(0.3, AnimationStatus::Forward, false), fastEaseInToSlowEaseOut(0.3), 1e-12);
    // Turned round mid-way: the forward curve stays, so the page does not jump.
    EXPECT_NEAR(curve.apply(0.3, AnimationStatus::Reverse, false), fastEaseInToSlowEaseOut(0.3), 1e-12);
    // Dismissed drops the remembered curve. The next run then begins in reverse and takes the
    // flipped curve; with the last argument true the input comes back uncurved.
    curve.apply(0.0, AnimationStatus::Dismissed, false);
    EXPECT_NEAR(curve.apply(0.3, AnimationStatus::Reverse, false), fastEaseInToSlowEaseOutFlipped(0.3), 1e-12);
    EXPECT_DOUBLE_EQ(curve.apply(0.3, AnimationStatus::Reverse, true), 0.3);
}

TEST_F(PageStackTest, PushedPageSlidesInOverTheCoveredOne) {
    PageRoute* root = stack.push(page("/chats"));
    EXPECT_EQ(root->progress(), 1.0);  // the first page shows at once
    EXPECT_EQ(root->incomingOffset(), 0.0);
    PageRoute* top = stack.push(page("/profile"));
    // No frame has run yet: the new page stands one full width to the right and is transparent.
    EXPECT_EQ(top->incomingOffset(), 1.0);
    EXPECT_EQ(top->incomingOpacity(), 0.0);
    motion.run(150);
    EXPECT_GT(top->incomingOffset(), 0.0);
    EXPECT_LT(top->incomingOffset(), 0.5);  // the curve eases in fast
    EXPECT_LT(root->outgoingOffset(), 0.0);
    motion.run(300);
    EXPECT_EQ(top->incomingOffset(), 0.0);
    EXPECT_EQ(top->incomingOpacity(), 1.0);
    // The covered page moves left by 28 % of the width, not out of view, and its opacity falls to
    // 0.
    EXPECT_NEAR(root->outgoingOffset(), -0.28, 1e-12);
    EXPECT_EQ(root->coveredOpacity(), 0.0);
    EXPECT_EQ(stack.currentRoute(), top);
    EXPECT_FALSE(root->isCurrent());
}

TEST_F(PageStackTest, PopDeliversResultOnceAndRemovesAfterLeaving) {
    PageRoute* top = twoPages();
    QSignalSpy finished(top, &PageRoute::finished);
    EXPECT_TRUE(stack.pop(QVariant(true)));
    // The result arrives inside pop(), before any frame of the leave run.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0), QVariant(true));
    EXPECT_FALSE(top->interactive());  // a leaving page ignores input
    // Both rows remain while the page slides out, although the route below is already current.
    // Code that needs the active page must ask currentRoute(), not take the last row.
    EXPECT_EQ(stack.rowCount(), 2);
    EXPECT_EQ(stack.currentRoute(), stack.routes().front());
    motion.run(400);
    EXPECT_EQ(stack.rowCount(), 1);
    // Removing the row must not send the result a second time.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(stack.pop());  // nothing below the first page
    EXPECT_FALSE(stack.canPop());
}

TEST_F(PageStackTest, MaybePopRespectsPagesThatHandlePopsThemselves) {
    PageRoute* top = twoPages();
    top->setHandlesPopItself(true);
    // A refusal leaves the route in place and current; clearing the flag makes the same call
    // succeed.
    EXPECT_FALSE(stack.maybePop());
    EXPECT_EQ(stack.currentRoute(), top);
    top->setHandlesPopItself(false);
    EXPECT_TRUE(stack.maybePop());
}

TEST_F(PageStackTest, ReplaceAllLeavesOneRouteAndFinishesTheOthers) {
    PageRoute* top = twoPages();
    QSignalSpy finished(top, &PageRoute::finished);
    PageRoute* only = stack.replaceAll(page("/login"));
    // After the replacement the test reads the spy and not top, whose route has left the stack.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(stack.rowCount(), 1);
    // The new route is complete without any motion having been run.
    EXPECT_EQ(only->progress(), 1.0);
}

TEST_F(PageStackTest, SheetsDoNotMoveThePageBelow) {
    PageRoute* root = stack.push(page("/chats"));
    PageRoute::Options sheet;
    sheet.kind = PageRoute::Kind::Sheet;
    stack.push(sheet);
    motion.run(500);
    // The page stays put and opaque after the sheet has come in, unlike under a pushed page.
    EXPECT_EQ(root->outgoingOffset(), 0.0);
    EXPECT_EQ(root->coveredOpacity(), 1.0);
}

// Swipe back: drag `fraction` of the width to the right, release at `vx`.
TEST_F(PageStackTest, SwipeBackDecisions) {
    struct Case {
        double fraction, vx;
        bool pops;
    };
    // At a width of 400, 700 px/s is 1.75 widths per second and pops after 2 %, while 600 px/s
    // (1.5) does not pop after 5 %. At -300 px/s the page returns even from 90 %. At -100 px/s or
    // at rest the distance decides: 30 % returns, 34 % pops.
    const Case cases[] = {
        {0.02, 700.0, true},                           // a fling after a few pixels
        {0.40, -100.0, true},                          // slow release with 40 % dragged away
        {0.30, -100.0, false},                         // ... with 30 %
        {0.34, 0.0, true},     {0.90, -300.0, false},  // a fling to the left returns whatever the distance
        {0.05, 600.0, false},
    };
    for (const Case& c : cases) {
        // Each row gets a stack of its own, as a popping row removes the page the next one would
        // need.
        PageStack local;
        local.push(page("/chats"));
        PageRoute* top = local.push(page("/profile"));
        motion.run(1000);
        top->setSwipeWidth(400);
        SwipeBackGesture& g = top->swipeBack();
        ASSERT_TRUE(g.canDrag(+1));
        g.onDragStart({});
        EXPECT_TRUE(local.userGestureInProgress());
        // The horizontal move is passed twice, as a vector and as a plain number.
        g.onDragUpdate({{c.fraction * 400, 0}, c.fraction * 400, {}, 0});
        EXPECT_NEAR(top->progress(), 1 - c.fraction, 1e-12);
        g.onDragEnd({{c.vx, 0}, c.vx});
        EXPECT_EQ(top->popped(), c.pops) << c.fraction << " " << c.vx;
        // The gesture counts as in progress until the run after the release has ended, so the flag
        // is checked only after the motion.
        motion.run(2000);
        EXPECT_FALSE(local.userGestureInProgress());
        EXPECT_EQ(local.rowCount(), c.pops ? 1 : 2);
        if (!c.pops) {
            EXPECT_EQ(top->progress(), 1.0);
        }
    }
}

TEST_F(PageStackTest, PoppedPageLeavesAtLeastAtOnePointTwoWidthsPerSecond) {
    PageRoute* top = twoPages(400);
    SwipeBackGesture& g = top->swipeBack();
    g.onDragStart({});
    g.onDragUpdate({{200, 0}, 200, {}, 0});
    g.onDragEnd({{0, 0}, 0.0});  // 50 % dragged at rest: pops with the minimum speed
    ASSERT_TRUE(top->popped());
    // Progress falls while a page leaves, so its velocity is negative and "at least 1.2" becomes
    // an upper bound of -1.2.
    EXPECT_LE(top->controller().velocity(), -1.2 + 1e-9);
}

TEST_F(PageStackTest, TransitionIsLinearOnlyWhileTheFingerDrives) {
    PageRoute* top = twoPages(400);
    PageRoute* below = stack.routes().front();
    SwipeBackGesture& g = top->swipeBack();
    g.onDragStart({});
    g.onDragUpdate({{100, 0}, 100, {}, 0});
    EXPECT_NEAR(top->incomingOffset(), 0.25, 1e-12);  // one to one with the finger
    // With 100 of 400 px dragged, progress is 0.75, so the page below stands at -0.28 * 0.75 =
    // -0.21.
    EXPECT_NEAR(below->outgoingOffset(), -0.28 * 0.75, 1e-12);
    // A quarter of the width at rest is too little to pop, so the page springs back.
    g.onDragEnd({{0, 0}, 0.0});
    motion.run(2000);
    EXPECT_FALSE(stack.userGestureInProgress());
    stack.pop();
    motion.run(100);
    // This pop starts from a settled page without a finger, so the flipped curve applies again.
    EXPECT_NEAR(top->incomingOffset(), 1 - fastEaseInToSlowEaseOutFlipped(top->progress()), 1e-9);
}

TEST_F(PageStackTest, SwipeBackNeedsAPageBelowNoOwnPopHandlingAndNoOtherGesture) {
    PageRoute* root = stack.push(page("/chats"));
    EXPECT_FALSE(root->canStartSwipeBack());  // the first page
    PageRoute* top = stack.push(page("/profile"));
    motion.run(1000);
    EXPECT_FALSE(root->canStartSwipeBack());  // not current
    EXPECT_TRUE(top->canStartSwipeBack());
    top->setHandlesPopItself(true);
    EXPECT_FALSE(top->canStartSwipeBack());
    top->setHandlesPopItself(false);
    stack.didStartUserGesture();
    EXPECT_FALSE(top->canStartSwipeBack());
    EXPECT_FALSE(top->swipeBack().canDrag(+1));
    // The gesture is ended first, so that the next refusal comes from the direction and not from
    // the gesture still being open.
    stack.didStopUserGesture();
    EXPECT_FALSE(top->swipeBack().canDrag(-1));  // leftward drags are never a swipe back
}

TEST_F(PageStackTest, InterruptedSwipeBackStillEndsTheGesture) {
    PageRoute* top = twoPages(400);
    SwipeBackGesture& g = top->swipeBack();
    g.onDragStart({});
    g.onDragUpdate({{40, 0}, 40, {}, 0});
    g.onDragEnd({{0, 0}, 0.0});  // springs back
    ASSERT_TRUE(top->controller().isAnimating());
    // Stopping the run must also end the gesture. Otherwise the stack would go on reporting one
    // and refuse every later swipe back.
    top->controller().stop();  // the run is cut short
    EXPECT_FALSE(stack.userGestureInProgress());
    EXPECT_TRUE(top->canStartSwipeBack());

    // A popped page whose leave run is cut short still leaves.
    g.onDragStart({});
    // 240 of 400 px is 60 %, enough to pop when released at rest.
    g.onDragUpdate({{240, 0}, 240, {}, 0});
    g.onDragEnd({{0, 0}, 0.0});
    ASSERT_TRUE(top->popped());
    top->controller().stop();
    motion.run(1000);
    EXPECT_EQ(stack.rowCount(), 1);
}

TEST_F(PageStackTest, SystemBackGesture) {
    PageRoute* top = twoPages(400);
    SwipeBackGesture& g = top->swipeBack();
    EXPECT_FALSE(g.backStarted(0.1, true));  // from a button
    ASSERT_TRUE(g.backStarted(0.1, false));
    EXPECT_NEAR(top->progress(), 0.9, 1e-12);
    // The value is the gesture's total progress, not a step: 0.5 after 0.1 leaves the page at 0.5,
    // not 0.4.
    g.backProgressed(0.5);
    EXPECT_NEAR(top->progress(), 0.5, 1e-12);
    g.backCancelled();
    motion.run(1000);
    EXPECT_FALSE(top->popped());
    EXPECT_EQ(top->progress(), 1.0);

    ASSERT_TRUE(g.backStarted(0.05, false));
    // A commit pops even at 5 %; the distance that decides a finger's release plays no part here.
    g.backCommitted();
    EXPECT_TRUE(top->popped());
    motion.run(1000);
    EXPECT_EQ(stack.rowCount(), 1);
    EXPECT_FALSE(stack.userGestureInProgress());
}
