/*
 * Drives a draggable sheet with pointer events and checks when a drag starts, how far the sheet
 * follows and whether the release asks the pop callback to close it. The tests supply time and
 * position themselves, so speed and rest before lifting are exact. The spring back runs in the
 * fake motion, which must be advanced before the final offset is read.
 */
#include <gtest/gtest.h>

#include "design/kit/sheets/DraggableSheetModel.h"
#include "support/FakeMotion.h"

using namespace orvel::design;
using orvel::test::FakeMotion;

namespace {

// The pop callback counts its calls and answers with popAnswer, which lets a test refuse the
// close. Time and position persist between helper calls, so consecutive moves form one path.
class SheetDrag : public ::testing::Test {
protected:
    FakeMotion motion;
    DraggableSheetModel sheet;
    int pops = 0;
    bool popAnswer = true;
    qint64 t = 1000;

    void SetUp() override {
        sheet.setHeight(500);
        sheet.setMaybePop([this] {
            ++pops;
            return popAnswer;
        });
    }
    // Moves pointer 1 in `steps` equal steps of `step` each 8 ms apart.
    void move(QPointF step, int steps, int id = 1) {
        for (int i = 0; i < steps; ++i) {
            t += 8;
            pos += step;
            sheet.pointerMove(id, t, pos, step);
        }
    }
    void down(int id = 1) { sheet.pointerDown(id, t, pos); }
    void up(qint64 restMs = 0, int id = 1) { sheet.pointerUp(id, t + restMs); }
    QPointF pos{100, 100};
};

}  // namespace

TEST_F(SheetDrag, ReleaseDecisions) {
    // Downward drags on a sheet 500 high, in steps of 8 ms, lifted `restMs` after the last step.
    struct Case {
        double distance;
        int steps;
        qint64 restMs;
        bool closes;
    };
    // The limit for a slow release lies between 30 % and 40 % of the height. The fling moves 6 px
    // in 8 ms, 750 px/s, and a rest of 60 ms takes that speed away.
    const Case cases[] = {
        {200, 50, 60, true},   // slow release at 40 % of the height
        {150, 50, 60, false},  // at 30 %
        {36, 6, 0, true},      // short, flung at 750 px/s
        {36, 6, 60, false},    // the same drag held still before lifting
    };
    for (const Case& c : cases) {
        DraggableSheetModel m;
        m.setHeight(500);
        bool popped = false;
        m.setMaybePop([&] { return popped = true; });
        qint64 time = 0;
        QPointF p(0, 0);
        const QPointF step(0, c.distance / c.steps);
        m.pointerDown(1, time, p);
        for (int i = 0; i < c.steps; ++i) m.pointerMove(1, time += 8, p += step, step);
        m.pointerUp(1, time + c.restMs);
        EXPECT_EQ(popped, c.closes) << c.distance << " rest " << c.restMs;
        EXPECT_EQ(m.closing(), c.closes);
    }
}

TEST_F(SheetDrag, UpwardReleaseNeverCloses) {
    DraggableSheetModel other;
    other.setHeight(500);
    int otherPops = 0;
    other.setMaybePop([&] { return ++otherPops, true; });
    QPointF p(0, 0);
    other.pointerDown(1, 0, p);
    qint64 time = 0;
    for (int i = 0; i < 40; ++i) other.pointerMove(1, time += 8, p += QPointF(0, 6), {0, 6});    // down 240
    // The finger ends 200 below its start, a distance that closes the sheet after a slow release
    // in the test above; the upward speed of 4 px in 8 ms prevents it here.
    for (int i = 0; i < 10; ++i) other.pointerMove(1, time += 8, p += QPointF(0, -4), {0, -4});  // up at 500 px/s
    other.pointerUp(1, time);
    EXPECT_EQ(otherPops, 0);
    motion.run(2000);
    EXPECT_EQ(other.offset(), 0.0);
}

TEST_F(SheetDrag, StartNeedsTopMostlyVerticalAndEighteen) {
    struct Case {
        bool atTop;
        QPointF step;
        int steps;
        bool drags;
    };
    // In the third case the finger goes 36 across and 24 down, so the vertical travel alone passes
    // 18 and it is the direction that rules the drag out.
    const Case cases[] = {
        {true, {0, 2}, 9, true},     // 18 straight down
        {true, {0, 2}, 8, false},    // 16
        {true, {3, 2}, 12, false},   // mostly horizontal
        {false, {0, 4}, 20, false},  // content scrolled away from its top
        {true, {0, -4}, 20, false},  // upward movement is the content's
    };
    for (const Case& c : cases) {
        DraggableSheetModel m;
        m.setAtTop(c.atTop);
        QPointF p;
        qint64 time = 0;
        m.pointerDown(1, time, p);
        bool dragging = false;
        for (int i = 0; i < c.steps; ++i) dragging = m.pointerMove(1, time += 8, p += c.step, c.step);
        EXPECT_EQ(dragging, c.drags) << c.step.x() << "," << c.step.y() << " x" << c.steps;
        EXPECT_EQ(m.offset() > 0, c.drags);
    }
}

TEST_F(SheetDrag, ScrollReportsDecideWhetherTheContentIsAtItsTop) {
    // A position of 0.4 still counts as the top, so the comparison has a small tolerance.
    sheet.reportScroll(0.4, 0.0);
    EXPECT_TRUE(sheet.atTop());
    sheet.reportScroll(12.0, 0.0);
    EXPECT_FALSE(sheet.atTop());
}

TEST_F(SheetDrag, LiftingMovesAThirdAndAtMost80) {
    down();
    move({0, 2}, 9);  // the ninth step crosses 18 and moves the sheet by 2
    ASSERT_TRUE(sheet.dragging());
    move({0, -2}, 1);
    EXPECT_NEAR(sheet.offset(), 0.0, 1e-9);
    // Above its resting place the sheet follows at a third: -3 gives -1. The 600 that follow would
    // bring it to -201, so the limit of -80 applies.
    move({0, -3}, 1);
    EXPECT_NEAR(sheet.offset(), -1.0, 1e-9);
    move({0, -30}, 20);
    EXPECT_EQ(sheet.offset(), -80.0);
    up(50);
    EXPECT_EQ(pops, 0);
    motion.run(2000);
    EXPECT_EQ(sheet.offset(), 0.0);
}

TEST_F(SheetDrag, SecondFingerIsIgnoredAndAMovingSheetIsCaught) {
    down(1);
    move({0, 5}, 10, 1);
    sheet.pointerDown(2, t, {400, 400});
    const double before = sheet.offset();
    // The first pointer owns the drag, so neither the movement nor the lift of the second changes
    // it.
    sheet.pointerMove(2, t + 8, {400, 480}, {0, 80});
    EXPECT_EQ(sheet.offset(), before);
    sheet.pointerUp(2, t + 16);
    EXPECT_TRUE(sheet.dragging());
    up(50, 1);
    ASSERT_FALSE(sheet.dragging());
    motion.run(40);  // still springing back
    ASSERT_GT(sheet.offset(), 0.5);
    down(1);
    EXPECT_TRUE(sheet.dragging());  // caught while moving: the sheet follows at once
}

TEST_F(SheetDrag, RefusedPopSettlesBack) {
    popAnswer = false;
    down();
    move({0, 10}, 30);
    // 300 down is far enough to close, so the callback is asked once; its refusal must leave the
    // sheet open and send it back to 0.
    up(50);
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(sheet.closing());
    motion.run(2000);
    EXPECT_EQ(sheet.offset(), 0.0);
}
