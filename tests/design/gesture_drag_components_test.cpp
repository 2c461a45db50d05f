#include <gtest/gtest.h>

#include <QSignalSpy>

#include "design/gestures/DismissibleViewerModel.h"
#include "design/gestures/SlideHandleModel.h"
#include "design/gestures/SwipeToReplyModel.h"
#include "support/FakeMotion.h"

using namespace orvel::design;
using orvel::test::FakeMotion;
using orvel::test::RecordingHaptics;

namespace {

DragUpdateDetails by(double primary) { return {{primary, primary}, primary, {}, 0}; }
DragEndDetails at(double v) { return {{v, v}, v}; }

// Moves a model by `distance` in steps of 4 and releases it at `v`.
template <typename Model>
void drag(Model& m, double distance, double v, double step = 4.0) {
    m.onDragStart({});
    const int n = static_cast<int>(std::abs(distance) / step);
    for (int i = 0; i < n; ++i) m.onDragUpdate(by(distance > 0 ? step : -step));
    const double rest = distance - (distance > 0 ? step : -step) * n;
    if (rest != 0) m.onDragUpdate(by(rest));
    m.onDragEnd(at(v));
}

class DragComponents : public ::testing::Test {
protected:
    FakeMotion motion;
    RecordingHaptics haptics;
};

}  // namespace

TEST_F(DragComponents, SwipeToReplyDecisions) {
    struct Case {
        double distance, v;
        bool replies;
    };
    const Case cases[] = {
        {-64, 0, true},                           // reaches the threshold, released at rest
        {-63, 0, false},    {-40, -950, true},    // a fling past 900 px/s beyond 32
        {-40, -500, false}, {-30, -2000, false},  // a fling that has not reached 32
        {-300, 0, true},
    };
    for (const Case& c : cases) {
        SwipeToReplyModel m;
        QSignalSpy replied(&m, &SwipeToReplyModel::replied);
        drag(m, c.distance, c.v, 1.0);
        EXPECT_EQ(replied.count(), c.replies ? 1 : 0) << c.distance << " " << c.v;
        EXPECT_FALSE(m.armed());
        motion.run(2000);
        EXPECT_EQ(m.offset(), 0.0);
    }
}

TEST_F(DragComponents, SwipeToReplyDampsPastTheThresholdAndIgnoresRightwardDrags) {
    SwipeToReplyModel m;
    EXPECT_FALSE(m.canDrag(+1));
    m.onDragStart({});
    m.onDragUpdate(by(40));
    EXPECT_EQ(m.offset(), 0.0);
    m.onDragUpdate(by(-64));
    EXPECT_EQ(m.offset(), -64.0);
    EXPECT_TRUE(m.armed());
    EXPECT_EQ(haptics.selection, 1);
    m.onDragUpdate(by(-36));  // -100 damps to (-100 + 64) / 2.5 - 64
    EXPECT_NEAR(m.offset(), -78.4, 1e-9);
    for (int i = 0; i < 200; ++i) m.onDragUpdate(by(-50));
    EXPECT_GE(m.offset(), -140.0);
    EXPECT_NEAR(m.cueProgress(), 1.0, 1e-12);
    m.onDragCancel();
    EXPECT_TRUE(m.armed());  // a cancel leaves armed until the next drag
    motion.run(2000);
    EXPECT_EQ(m.offset(), 0.0);
    EXPECT_EQ(haptics.light, 0);
}

TEST_F(DragComponents, DismissibleViewerDecisions) {
    struct Case {
        double distance, v;
        bool dismisses;
    };
    const Case cases[] = {
        {160, 0, true},      // 0.352 of the travel threshold
        {140, 0, false},     // 0.308
        {-160, 0, true},     // upward works the same
        {30, 700, true},     // a downward fling while displaced downward
        {-30, 700, false},   // the same fling while displaced upward
        {200, -300, false},  // flung back faster than 250 px/s
    };
    for (const Case& c : cases) {
        DismissibleViewerModel m;
        m.setHeight(1000);
        int dismissed = 0;
        m.setDismissAction([&] { ++dismissed; });
        drag(m, c.distance, c.v);
        EXPECT_EQ(m.dismissing(), c.dismisses) << c.distance << " " << c.v;
        motion.run(2000);
        EXPECT_EQ(dismissed, c.dismisses ? 1 : 0);
        EXPECT_NEAR(m.offset(), c.dismisses ? (c.distance > 0 ? 1000 : -1000) : 0, 1e-9);
    }
}

TEST_F(DragComponents, DismissibleViewerDrawingAndLeavingRules) {
    DismissibleViewerModel m;
    m.setHeight(1000);
    m.onDragStart({});
    m.onDragUpdate(by(250));
    EXPECT_NEAR(m.childScale(), 1 - 0.12 * 0.5, 1e-12);
    EXPECT_NEAR(m.backdropOpacity(), 0.5, 1e-12);

    // Without a dismiss action the viewer pops; when nothing can pop it comes back to rest.
    bool popAnswer = false;
    int pops = 0;
    m.setPop([&] {
        ++pops;
        return popAnswer;
    });
    m.onDragEnd(at(0));
    ASSERT_TRUE(m.dismissing());
    // A new drag while it leaves neither stops nor moves it.
    m.onDragStart({});
    m.onDragUpdate(by(-500));
    motion.run(2000);
    EXPECT_EQ(pops, 1);
    EXPECT_FALSE(m.dismissing());
    EXPECT_EQ(m.offset(), 0.0);

    popAnswer = true;
    drag(m, 400, 0);
    motion.run(2000);
    EXPECT_EQ(pops, 2);
    EXPECT_TRUE(m.dismissing());
}

TEST_F(DragComponents, SlideHandleDecisions) {
    struct Case {
        double distance, v;
        bool fires;
    };
    const Case cases[] = {
        {-127, 0, true},                        // arms at -50.4, after about 126 of finger travel
        {-125, 0, false},   {-20, -750, true},  // a quick upward flick without arming
        {-20, -650, false}, {60, -2000, true},  // downward drag does not move it, the flick still counts
    };
    for (const Case& c : cases) {
        SlideHandleModel m;
        m.setTravel(56);
        QSignalSpy fired(&m, &SlideHandleModel::fired);
        drag(m, c.distance, c.v, 1.0);
        EXPECT_EQ(fired.count(), c.fires ? 1 : 0) << c.distance << " " << c.v;
        motion.run(2000);
        EXPECT_EQ(m.offset(), 0.0);
    }
    SlideHandleModel m;
    m.onDragStart({});
    m.onDragUpdate(by(-1000));
    EXPECT_EQ(m.offset(), -56.0);  // at most the travel
    EXPECT_TRUE(m.armed());
}
