/*
 * Feeds sampled synthetic drags or hand-written positions into a velocity tracker and checks the
 * velocity it reports at release. Times are milliseconds, results pixels per second. The release
 * time matters as well as the samples, since the gap after the last movement decides whether any
 * velocity is left.
 */
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "design/gestures/VelocityTracker.h"

using namespace orvel::design;
using namespace orvel::design::test;

namespace {

QPointF releaseVelocity(const SyntheticDrag& drag, int hz) {
    VelocityTracker tracker;
    for (const Sample& s : drag.samples(hz)) tracker.addSample(s.t, s.p);
    return tracker.releaseVelocity(drag.releaseMs());
}

}  // namespace

TEST(VelocityTracker, SameMovementSameEstimateAtAnyReportRate) {
    const SyntheticDrag drags[] = {
        {linearPath({10, 10}, {700, 0}), 200, 0},
        {linearPath({10, 10}, {-950, 240}), 120, 4},
        // Easing out to a stop at the end of the movement: the estimate is near zero either way.
        {easeOutPath({0, 0}, {300, 0}, 0.25), 250, 0},
        // Decelerating but still moving on release.
        {easeOutPath({0, 0}, {300, 0}, 0.4), 250, 0},
    };
    for (const SyntheticDrag& d : drags) {
        const QPointF slow = releaseVelocity(d, 125);
        const QPointF fast = releaseVelocity(d, 1000);
        EXPECT_NEAR(slow.x(), fast.x(), 1.0);
        EXPECT_NEAR(slow.y(), fast.y(), 1.0);
    }
    EXPECT_NEAR(releaseVelocity(drags[0], 125).x(), 700.0, 1e-6);
    // The slope of the ease-out at the release, 0.25 s into a 0.4 s curve: 600 x 0.375 / 0.4 =
    // 562.5 px/s.
    EXPECT_NEAR(releaseVelocity(drags[3], 1000).x(), 300 * 2 * (1 - 0.25 / 0.4) / 0.4, 1e-6);
}

TEST(VelocityTracker, SlowReleaseRule) {
    struct Case {
        const char* what;
        SyntheticDrag drag;
        double expectedX;
    };
    const Case cases[] = {
        {"rest of 40 ms before lifting", {linearPath({0, 0}, {900, 0}), 150, 40}, 0.0},
        {"rest of 39 ms keeps the fling", {linearPath({0, 0}, {900, 0}), 150, 39}, 900.0},
        {"slower than 50 px/s", {linearPath({0, 0}, {40, 0}), 300, 0}, 0.0},
        {"just above 50 px/s", {linearPath({0, 0}, {60, 0}), 300, 0}, 60.0},
        {"capped at 8000 px/s", {linearPath({0, 0}, {-12000, 0}), 50, 0}, -8000.0},
    };
    for (const Case& c : cases) {
        // Both report rates must give the same answer, so the limits may not depend on the number
        // of samples.
        for (int hz : {125, 1000})
            EXPECT_NEAR(releaseVelocity(c.drag, hz).x(), c.expectedX, 1e-6) << c.what << " @" << hz;
    }
}

TEST(VelocityTracker, StationaryReportsCountAsRest) {
    VelocityTracker t;
    for (int ms = 0; ms <= 100; ms += 8) t.addSample(ms, {ms * 2.0, 0});
    // The last change of position is at 108, so by 200 the pointer has rested for 92 ms, well over
    // the 40 ms limit, though reports kept coming.
    for (int ms = 108; ms <= 200; ms += 8) t.addSample(ms, {200, 0});  // still reporting, not moving
    EXPECT_EQ(t.releaseVelocity(200), QPointF());
}

TEST(VelocityTracker, OnlyTheLastRunOfMovementCounts) {
    VelocityTracker t;
    for (int ms = 0; ms <= 80; ms += 8) t.addSample(ms, {ms * -5.0, 0});  // fast left
    // A pause of 60 ms, then a slow move right: the old run is forgotten.
    for (int ms = 140; ms <= 200; ms += 8) t.addSample(ms, {-400 + (ms - 140) * 0.3, 0});
    // 0.3 px per ms is 300 px/s; the earlier run to the left at 5 px per ms would distort the
    // estimate if it still counted.
    EXPECT_NEAR(t.releaseVelocity(200).x(), 300.0, 1e-6);
}
