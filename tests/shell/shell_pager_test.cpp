/*
 * Drives the pager model through its drag handlers and reads back offset, opacity and the switches
 * it asks for. The model requests a switch by signal, and the fixture answers by setting the
 * index, which completes the change. Settling runs on a fake clock, so motion.run() has to follow
 * a release before the resting values are checked.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "shell/shell/SwipePagerArea.h"
#include "support/FakeMotion.h"

namespace orvel::shell {
namespace {

// Kit animations on a fake clock, and the haptics the pager plays.
struct PagerFixture : ::testing::Test {
    // Declared before the pager, so the fakes exist when it is built and outlive it.
    test::FakeMotion motion;
    test::RecordingHaptics haptics;
    SwipePagerModel pager;
    QList<int> switches;

    PagerFixture() {
        pager.setWidth(400);
        QObject::connect(&pager, &SwipePagerModel::switchRequested, [this](int index) {
            switches << index;
            pager.setIndex(index);
        });
    }

    // A drag of `dx` in steps, released at `vx`.
    void drag(double dx, double vx, int steps = 10) {
        // Equal steps add up to `dx`. Negative values are leftwards, towards the next tab.
        pager.onDragStart({});
        for (int i = 0; i < steps; ++i) {
            design::DragUpdateDetails update;
            update.primaryDelta = dx / steps;
            pager.onDragUpdate(update);
        }
        design::DragEndDetails end;
        end.primaryVelocity = vx;
        pager.onDragEnd(end);
    }
    void settle() { motion.run(2000); }
};

TEST_F(PagerFixture, ASlowDragPastTheThresholdSwitchesAndTheNewTabSlidesIn) {
    pager.setIndex(1);
    drag(-100, 0);  // half the finger: -50, progress 0.35
    ASSERT_EQ(switches, QList<int>{2});
    EXPECT_EQ(haptics.light, 1);
    EXPECT_DOUBLE_EQ(pager.offset(), 400 * 0.22) << "the new tab starts from the right";
    settle();
    EXPECT_DOUBLE_EQ(pager.offset(), 0);
    EXPECT_DOUBLE_EQ(pager.opacity(), 1);
}

TEST_F(PagerFixture, TheFirstTabResistsARightwardDragAndNeverSwitches) {
    pager.setIndex(0);
    pager.onDragStart({});
    design::DragUpdateDetails update;
    // The first tab has no neighbour on this side, so 100 px move it by 12 % of that, and the
    // fling at 3000 below changes nothing.
    update.primaryDelta = 100;
    pager.onDragUpdate(update);
    EXPECT_DOUBLE_EQ(pager.offset(), 12);
    design::DragEndDetails end;
    end.primaryVelocity = 3000;
    pager.onDragEnd(end);
    settle();
    EXPECT_TRUE(switches.isEmpty());
    EXPECT_DOUBLE_EQ(pager.offset(), 0);
}

TEST_F(PagerFixture, AFastFlingBackNeverSwitchesAndACancelSettles) {
    pager.setIndex(1);
    // The offset of -150 is far past the threshold, but the release at 300 px/s goes the other way
    // and wins.
    drag(-300, 300);
    EXPECT_TRUE(switches.isEmpty());
    settle();
    EXPECT_DOUBLE_EQ(pager.offset(), 0);

    pager.onDragStart({});
    design::DragUpdateDetails update;
    // Half of -200 is -100, enough to switch on a slow release; the cancel must still not switch.
    update.primaryDelta = -200;
    pager.onDragUpdate(update);
    pager.onDragCancel();
    settle();
    EXPECT_TRUE(switches.isEmpty());
    EXPECT_DOUBLE_EQ(pager.offset(), 0);
    EXPECT_EQ(haptics.light, 0);
}

TEST_F(PagerFixture, ADragStartStopsTheSettleAndHandedOverDragsUseTheUnlaidWidth) {
    pager.setIndex(1);
    drag(-300, 300);
    // One frame of 16 ms, so the settle is caught on its way from -150 to 0.
    motion.run(16);
    const double moving = pager.offset();
    ASSERT_NE(moving, 0);
    pager.onDragStart({});
    motion.run(500);
    EXPECT_DOUBLE_EQ(pager.offset(), moving) << "held by the finger";
    pager.onDragCancel();
    settle();

    SwipePagerModel unlaid;
    // No width has been set, so this is the width the model starts with.
    EXPECT_DOUBLE_EQ(unlaid.width(), 400);
    unlaid.setIndex(0);
    EXPECT_TRUE(unlaid.canDrag(-1));
    EXPECT_FALSE(unlaid.canDrag(+1));
}

}  // namespace
}  // namespace orvel::shell
