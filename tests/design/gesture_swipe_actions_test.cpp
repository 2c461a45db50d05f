/*
 * Drives row models with synthetic horizontal drags and checks where they settle, when their
 * action signal fires and which haptics are recorded. Negative distances pull the row left and
 * uncover the trailing side, positive ones the leading side. After a release the tests advance the
 * fake motion, because settling happens there and not in the release itself. Rows of a test share
 * one group, which keeps track of the open row.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "design/gestures/SwipeActionsRowModel.h"
#include "support/FakeMotion.h"

using namespace orvel::design;
using orvel::test::FakeMotion;
using orvel::test::RecordingHaptics;

namespace {

DragUpdateDetails swipeBy(double dx) { return {{dx, 0}, dx, {}, 0}; }
DragEndDetails swipeAt(double v) { return {{v, 0}, v}; }

// Tests hold their rows as locals, so the rows are destroyed before the group they point to.
class SwipeActions : public ::testing::Test {
protected:
    FakeMotion motion;
    RecordingHaptics haptics;
    SwipeGroup group;

    std::unique_ptr<SwipeActionsRowModel> row(const QString& id, int leading, int trailing) {
        auto m = std::make_unique<SwipeActionsRowModel>();
        m->setId(id);
        m->setGroup(&group);
        m->setActionCounts(leading, trailing);
        m->setWidth(360);
        return m;
    }
    // Moves in steps of 4 with a shorter last one, so the sum is exactly dx: -230 takes 57 steps
    // of -4 and one of -2. The row therefore passes through intermediate positions, as under a
    // real finger.
    void dragBy(SwipeActionsRowModel& m, double dx, double v) {
        m.onDragStart({});
        for (double moved = 0; std::abs(moved) < std::abs(dx);) {
            const double step = std::abs(dx - moved) < 4 ? dx - moved : (dx > 0 ? 4 : -4);
            m.onDragUpdate(swipeBy(step));
            moved += step;
        }
        m.onDragEnd(swipeAt(v));
    }
};

}  // namespace

TEST_F(SwipeActions, ReleaseDecisions) {
    // w = 360; two actions give A = 152.
    struct Case {
        int leading, trailing;
        double dx, v;
        double restsAt;  // offset after settling
        int runsAction;  // -1: none
    };
    // With A = 152, 0.45 A is 68.4, so 60 falls short while 108 is enough. The full swipe lies at
    // 0.6 x 360 = 216, which 230 passes; the fast fling of 80 is beyond half of A, 76.
    const Case cases[] = {
        {0, 2, -108, 0, -152, -1},                            // 30 % of the width, released slowly: opens
        {0, 2, -60, 0, 0, -1},                                // less than 0.45 A
        {0, 2, -40, -600, -152, -1},                          // a fling opens a short drag
        {0, 2, -120, 400, 0, -1},                             // flung back to the right
        {0, 2, -80, -1700, 0, 0},                             // fast fling after 80: runs the first action, then closes
        {0, 2, -230, 0, 0, 0},                                // past 60 % of the width: full swipe
        {2, 0, 120, 0, 152, -1},     {1, 0, 70, 1700, 0, 0},  // full swipe right: 70 > 0.5 x 76
    };
    for (const Case& c : cases) {
        auto m = row("r", c.leading, c.trailing);
        QSignalSpy triggered(m.get(), &SwipeActionsRowModel::actionTriggered);
        dragBy(*m, c.dx, c.v);
        motion.run(3000);
        EXPECT_NEAR(m->offset(), c.restsAt, 1e-9) << c.dx << " " << c.v;
        if (c.runsAction < 0) {
            EXPECT_EQ(triggered.count(), 0) << c.dx;
        } else {
            ASSERT_EQ(triggered.count(), 1) << c.dx;
            EXPECT_EQ(triggered.at(0).at(1).toInt(), c.runsAction);
        }
    }
}

TEST_F(SwipeActions, EmptySideMovesAtOneSixthAndStopsAt24) {
    auto m = row("r", 0, 2);
    EXPECT_FALSE(m->canDrag(+1));
    EXPECT_TRUE(m->canDrag(-1));
    m->onDragStart({});
    m->onDragUpdate(swipeBy(60));
    EXPECT_NEAR(m->offset(), 10.0, 1e-12);
    // The travel is now 360, a sixth of which is 60, so the limit of 24 decides.
    m->onDragUpdate(swipeBy(300));
    EXPECT_EQ(m->offset(), 24.0);
    EXPECT_EQ(m->leadingPanelWidth(), 24.0);
    m->onDragEnd(swipeAt(0));
    motion.run(2000);
    EXPECT_EQ(m->offset(), 0.0);
}

TEST_F(SwipeActions, FullSwipeRunsOnlyAfterTheRowHasSlidOut) {
    auto m = row("r", 0, 2);
    QSignalSpy triggered(m.get(), &SwipeActionsRowModel::actionTriggered);
    dragBy(*m, -80, -1700);
    EXPECT_EQ(haptics.light, 1);
    // The haptic is already recorded at the release, but the action waits for the animation, so
    // the fake motion must run before the signal can be counted.
    EXPECT_EQ(triggered.count(), 0);
    motion.run(3000);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(m->offset(), 0.0);
}

TEST_F(SwipeActions, ArmingClicksBothWaysAndGivesTheFirstTileThePanel) {
    auto m = row("r", 0, 2);
    m->onDragStart({});
    // 200 is below the arming distance of 216, so both tiles share the panel at 100 each; 30 more
    // gives 230 and hands all of it to the first tile.
    m->onDragUpdate(swipeBy(-200));
    EXPECT_FALSE(m->armed());
    EXPECT_EQ(m->tileWidth(SwipeSide::Trailing, 0), 100.0);
    EXPECT_EQ(m->tileWidth(SwipeSide::Trailing, 1), 100.0);
    m->onDragUpdate(swipeBy(-30));
    EXPECT_TRUE(m->armed());
    EXPECT_EQ(m->tileWidth(SwipeSide::Trailing, 0), 230.0);
    EXPECT_EQ(m->tileWidth(SwipeSide::Trailing, 1), 0.0);
    m->onDragUpdate(swipeBy(30));
    EXPECT_FALSE(m->armed());
    // One click for arming at 230 and one for disarming on the way back to 200.
    EXPECT_EQ(haptics.selection, 2);
    m->onDragUpdate(swipeBy(-1000));
    EXPECT_EQ(m->offset(), -360.0);  // never beyond the width
}

TEST_F(SwipeActions, OneOpenRowPerGroup) {
    auto a = row("a", 0, 2);
    auto b = row("b", 0, 2);
    dragBy(*a, -120, 0);
    motion.run(2000);
    EXPECT_EQ(a->offset(), -152.0);
    EXPECT_EQ(group.openId(), "a");
    // Opening the second row must close the first, although nothing touches that one directly; the
    // shared group is the link.
    dragBy(*b, -120, 0);
    motion.run(2000);
    EXPECT_EQ(a->offset(), 0.0);
    EXPECT_EQ(b->offset(), -152.0);
    EXPECT_EQ(group.openId(), "b");
    // An open row accepts drags either way, to be closed.
    EXPECT_TRUE(b->canDrag(+1));
}

TEST_F(SwipeActions, TappingAnOpenRowClosesItAndTilesRunTheirAction) {
    auto m = row("r", 0, 2);
    QSignalSpy triggered(m.get(), &SwipeActionsRowModel::actionTriggered);
    dragBy(*m, -120, 0);
    motion.run(2000);
    ASSERT_TRUE(m->displaced());
    m->tap();
    motion.run(2000);
    EXPECT_FALSE(m->displaced());
    EXPECT_EQ(group.openId(), "");
    EXPECT_EQ(triggered.count(), 0);

    dragBy(*m, -120, 0);
    motion.run(2000);
    // A tile run directly reports its action at once, before the motion runs, unlike a full swipe.
    m->runAction(SwipeSide::Trailing, 1);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(1).toInt(), 1);
    motion.run(2000);
    EXPECT_EQ(m->offset(), 0.0);
    m->runAction(SwipeSide::Leading, 0);  // no such action
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(SwipeActions, GrabbingASettlingRowKeepsItUnderTheFinger) {
    auto m = row("r", 0, 2);
    dragBy(*m, -120, 0);
    motion.run(64);
    // The release heads for -152, so 64 into the motion the row is between -120 and there. A new
    // drag start has to stop that motion, or the next run would carry the row on.
    const double caught = m->offset();
    ASSERT_LT(caught, -120.0);
    ASSERT_GT(caught, -152.0);
    m->onDragStart({});
    motion.run(100);
    EXPECT_EQ(m->offset(), caught);
}
