/*
 * Checks the spring formulas and the transition curve on their own, then the animation controller
 * driven by them. animateWithSpring starts a run from the controller's current value, fake frames
 * move it along, and the callback reports whether the run completed or was stopped. The direct
 * simulation serves as the reference for the animated value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "design/motion/AnimationController.h"
#include "design/motion/Curves.h"
#include "design/motion/Spring.h"
#include "support/FakeMotion.h"

using namespace orvel::design;
using orvel::test::FakeMotion;

TEST(SpringConstants, DampingMatchesTheirRatios) {
    // Critical damping is twice the root of mass times stiffness. The first spring has exactly
    // that for 540; the swipe spring has 0.86 of it for 620 and so swings past its target.
    EXPECT_NEAR(kSpringMotion.damping, 2 * std::sqrt(540.0), 1e-9);
    EXPECT_NEAR(kSwipeSpring.damping, 0.86 * 2 * std::sqrt(620.0), 1e-9);
    EXPECT_EQ(kSettleTolerance.distance, 0.0008);
    EXPECT_EQ(kSettleTolerance.time, 0.001);
    EXPECT_EQ(kSettleTolerance.velocity, 0.02);
}

TEST(SpringSimulation, StartsWhereAskedAndSettlesOnTarget) {
    struct Case {
        SpringDescription spring;
        SpringSimulation::Kind kind;
    };
    // In the last row critical damping would be 2 * sqrt(1 * 100) = 20, so 40 is over-damped.
    const Case cases[] = {
        {kSpringMotion, SpringSimulation::Kind::Critical},
        {kSwipeSpring, SpringSimulation::Kind::Under},
        {{1.0, 100.0, 40.0}, SpringSimulation::Kind::Over},
    };
    for (const Case& c : cases) {
        // The start velocity of -300 points away from the target at 110, which checks that its
        // sign is kept.
        SpringSimulation sim(c.spring, 10.0, 110.0, -300.0);
        EXPECT_EQ(sim.kind(), c.kind);
        EXPECT_NEAR(sim.x(0), 10.0, 1e-9);
        EXPECT_NEAR(sim.dx(0), -300.0, 1e-6);
        // The derivative agrees with the position.
        const double h = 1e-6;
        // A central difference: the slope between two positions 1e-6 s to either side.
        EXPECT_NEAR(sim.dx(0.05), (sim.x(0.05 + h) - sim.x(0.05 - h)) / (2 * h), 1e-3);
        EXPECT_FALSE(sim.isDone(0.0));
        EXPECT_TRUE(sim.isDone(5.0));
        EXPECT_NEAR(sim.x(5.0), 110.0, kSettleTolerance.distance);
    }
}

TEST(SpringSimulation, OnlyTheSwipeSpringOvershootsFromRest) {
    auto peak = [](SpringDescription spring) {
        SpringSimulation sim(spring, 0.0, 100.0, 0.0);
        double max = 0;
        for (double t = 0; t < 2.0; t += 0.001) max = std::max(max, sim.x(t));
        return max;
    };
    // Critical damping started from rest approaches 100 from below; the slack covers rounding.
    EXPECT_LE(peak(kSpringMotion), 100.0 + 1e-9);
    EXPECT_GT(peak(kSwipeSpring), 100.0);
}

TEST(TransitionCurve, PassesThroughItsControlMidpointAndFlips) {
    EXPECT_DOUBLE_EQ(fastEaseInToSlowEaseOut(0.0), 0.0);
    EXPECT_DOUBLE_EQ(fastEaseInToSlowEaseOut(1.0), 1.0);
    EXPECT_NEAR(fastEaseInToSlowEaseOut(0.198), 0.541, 1e-6);
    double last = 0;
    for (double t = 0.01; t <= 1.0; t += 0.01) {
        const double v = fastEaseInToSlowEaseOut(t);
        EXPECT_GE(v, last - 1e-9) << t;
        last = v;
    }
    for (double t : {0.1, 0.3, 0.7})
        EXPECT_NEAR(fastEaseInToSlowEaseOutFlipped(t), 1 - fastEaseInToSlowEaseOut(1 - t), 1e-12);
    // 0.225 is the middle of the interval, giving 0.5; 0.9 lies past its end and is held at 1.
    EXPECT_DOUBLE_EQ(interval(0.0, 0.45, 0.225), 0.5);
    EXPECT_DOUBLE_EQ(interval(0.0, 0.45, 0.9), 1.0);
}

class AnimateWithSpring : public ::testing::Test {
protected:
    FakeMotion motion;
};

TEST_F(AnimateWithSpring, ToTheCurrentValueFinishesAtOnce) {
    AnimationController c(0, 1, 0.4);
    int calls = 0;
    bool completed = false;
    animateWithSpring(c, 0.4, 0.0, true, kSpringMotion, [&](bool done) {
        ++calls;
        completed = done;
    });
    // No frame has been run, so the callback came from inside the call itself.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(c.isAnimating());
    EXPECT_EQ(c.value(), 0.4);
}

TEST_F(AnimateWithSpring, SettleSnapsOntoTargetWithoutSettleStopsWithinTolerance) {
    for (bool settle : {true, false}) {
        // The wide range leaves room for the swipe spring to overshoot 120 without meeting a
        // bound.
        AnimationController c(-4000, 4000, 0);
        animateWithSpring(c, 120.0, 0.0, settle, kSwipeSpring);
        EXPECT_TRUE(c.isAnimating());
        motion.run(3000);
        EXPECT_FALSE(c.isAnimating());
        if (settle) {
            EXPECT_EQ(c.value(), 120.0);
        } else {
            EXPECT_NEAR(c.value(), 120.0, kSettleTolerance.distance);
        }
    }
}

TEST_F(AnimateWithSpring, DownwardRunsReportReverseAndEndDismissed) {
    AnimationController c(0, 1, 1);
    animateWithSpring(c, 0.0, -2.0);
    // The status follows the direction of the run, and arriving at the lower bound 0 ends it as
    // Dismissed.
    EXPECT_EQ(c.status(), AnimationStatus::Reverse);
    motion.run(2000);
    EXPECT_EQ(c.status(), AnimationStatus::Dismissed);
    EXPECT_EQ(c.value(), 0.0);
}

TEST_F(AnimateWithSpring, StoppedRunKeepsTheValueWhereItWasCaught) {
    AnimationController c(-4000, 4000, 0);
    // Starts as true, so that the final false can only come from the callback.
    bool completed = true;
    int calls = 0;
    animateWithSpring(c, 200.0, 0.0, true, kSwipeSpring, [&](bool done) {
        completed = done;
        ++calls;
    });
    // Three frames of 16 ms: long enough to move, too short to arrive.
    motion.run(48);
    const double caught = c.value();
    ASSERT_GT(caught, 0.0);
    ASSERT_LT(caught, 200.0);
    c.stop();
    motion.run(1000);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(c.value(), caught);
}

TEST_F(AnimateWithSpring, ValueFollowsTheSimulationAtFrameTimes) {
    AnimationController c(0, 1, 0.2);
    animateWithSpring(c, 1.0, 3.0);
    motion.run(100);
    // Same start, target and velocity as the run above. In 100 ms six whole frames fit, and 6 * 16
    // = 96 ms.
    const SpringSimulation sim(kSpringMotion, 0.2, 1.0, 3.0);
    // Frames fall every 16 ms; the value is the simulation at the last frame time.
    EXPECT_NEAR(c.value(), sim.x(0.096), 1e-9);
}
