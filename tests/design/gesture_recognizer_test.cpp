/*
 * Feeds timed pointer events into a DragRecognizer and checks two things: whether pointerMove asks
 * to claim the gesture, and what a recording listener hears. A gesture runs from pointerDown
 * through moves to pointerUp, and a claim that pointerMove asks for starts nothing by itself; the
 * drag begins for the listener once accept() follows. Some tests send several gestures through one
 * recogniser, so state left over from an earlier one would show in the later checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DesignTestSupport.h"
#include "design/gestures/DragRecognizer.h"

using namespace orvel::design;
using namespace orvel::design::test;

namespace {

struct Log : DragListener {
    // Kept whole so that total() can add up the movement delivered and compare it with the
    // finger's travel.
    std::vector<DragUpdateDetails> updates;
    int starts = 0, ends = 0, cancels = 0;
    QPointF startAt;
    DragEndDetails end;
    void onDragStart(const DragStartDetails& d) override {
        ++starts;
        startAt = d.position;
    }
    void onDragUpdate(const DragUpdateDetails& d) override { updates.push_back(d); }
    void onDragEnd(const DragEndDetails& d) override {
        ++ends;
        end = d;
    }
    void onDragCancel() override { ++cancels; }
    double total() const {
        double s = 0;
        for (const auto& u : updates) s += u.primaryDelta;
        return s;
    }
};

}  // namespace

TEST(DragRecognizer, ClaimsOnlyPastTheSlopAlongItsAxisAndDirection) {
    struct Case {
        DragAxis axis;
        int direction;
        QPointF move;
        bool wants;
    };
    const Case cases[] = {
        {DragAxis::Horizontal, 0, {10, 0}, false},  // at the slop: not yet
        {DragAxis::Horizontal, 0, {10.5, 0}, true},
        {DragAxis::Horizontal, 0, {-11, 0}, true},
        {DragAxis::Horizontal, 0, {2, 40}, false},  // vertical movement is not ours
        {DragAxis::Vertical, 0, {2, -40}, true},
        {DragAxis::Horizontal, -1, {30, 0}, false},  // against the direction
        {DragAxis::Horizontal, -1, {-30, 0}, true},
        {DragAxis::Horizontal, +1, {30, 0}, true},
    };
    for (const Case& c : cases) {
        Log log;
        DragRecognizer r({c.axis, c.direction, kDefaultDragSlop, {}}, &log);
        r.pointerDown(0, {100, 100});
        EXPECT_EQ(r.pointerMove(16, QPointF(100, 100) + c.move), c.wants) << c.move.x() << "," << c.move.y();
    }
}

TEST(DragRecognizer, DirectionSumStartsAfreshForEveryGesture) {
    Log log;
    DragRecognizer r({DragAxis::Horizontal, -1, kDefaultDragSlop, {}}, &log);
    // Five leftward gestures of 50 px would leave -250 if the sum carried over; the 100 px moved
    // right afterwards would then still stand at -150 and claim.
    for (int i = 0; i < 5; ++i) {
        r.pointerDown(i * 1000, {200, 0});
        r.pointerMove(i * 1000 + 8, {150, 0});
        r.pointerUp(i * 1000 + 16);
    }
    r.pointerDown(9000, {200, 0});
    for (int k = 1; k <= 10; ++k) EXPECT_FALSE(r.pointerMove(9000 + k * 8, {200.0 + k * 10, 0}));
    // Back to the left of where it went down: only now may it claim.
    EXPECT_FALSE(r.pointerMove(9100, {195, 0}));
    // 195 was only 5 px left of the down point, inside the slop; 185 is 15 px left and passes it.
    EXPECT_TRUE(r.pointerMove(9108, {185, 0}));
}

TEST(DragRecognizer, CanStartGuardsTheClaim) {
    Log log;
    bool allowed = false;
    DragRecognizer r({DragAxis::Horizontal, +1, kDefaultDragSlop, [&] { return allowed; }}, &log);
    r.pointerDown(0, {0, 0});
    EXPECT_FALSE(r.pointerMove(8, {30, 0}));
    // The guard is asked again on later moves, so one refusal does not end the gesture.
    allowed = true;
    EXPECT_TRUE(r.pointerMove(16, {31, 0}));
}

TEST(DragRecognizer, AcceptedDragStartsWhereThePointerWentDownAndLosesNoMovement) {
    Log log;
    DragRecognizer r({DragAxis::Horizontal, 0, kDefaultDragSlop, {}}, &log);
    SyntheticDrag drag{linearPath({50, 20}, {-800, 0}), 160, 0};
    EXPECT_TRUE(feed(r, drag, 125));
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(log.startAt, QPointF(50, 20));
    // -800 px/s for 160 ms is -128 px, so the updates also deliver the distance covered before the
    // claim.
    EXPECT_NEAR(log.total(), -128.0, 1e-9);
    EXPECT_EQ(log.ends, 1);
    EXPECT_NEAR(log.end.primaryVelocity, -800.0, 1e-6);
}

TEST(DragRecognizer, CancelAndRejectDifferInWhatTheListenerHears) {
    Log log;
    DragRecognizer r({DragAxis::Vertical, 0, kDefaultDragSlop, {}}, &log);
    r.pointerDown(0, {0, 0});
    r.pointerMove(8, {0, 30});
    r.reject();  // another recogniser won: nothing is heard
    r.pointerUp(16);
    EXPECT_EQ(log.starts + log.ends + log.cancels, 0);
    r.pointerDown(100, {0, 0});
    r.pointerMove(108, {0, 30});
    r.accept();
    r.cancel();
    EXPECT_EQ(log.cancels, 1);
    EXPECT_EQ(log.ends, 0);
}
