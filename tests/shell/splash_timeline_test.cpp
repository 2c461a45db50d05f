/*
 * Checks when the splash shows which figure and how a finish request closes the sequence. A
 * timeline starts with the cues of its script, extendTo() appends further figures in a repeating
 * cycle, and requestFinish() cuts the schedule off at a vortex. In these cases a figure counts as
 * formed 0.75 s after its start, and that offset decides both what reachedBetween() reports and
 * when a finish is granted. Times are seconds from the start of the splash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/splash/SplashTimeline.h"

namespace orvel::shell {
namespace {

using C = OrvelSplashCue;

// The cues of the full script, and the base to which the tests append what they expect from an
// extension.
std::vector<CueEntry> fullCues() {
    return {{C::robot, 0.15}, {C::bubble, 1.85}, {C::call, 3.35}, {C::lock, 4.85}, {C::vortex, 6.35}};
}

// The size check returns early from this helper, so the loop does not index past a shorter
// schedule; the calling test carries on. Starts are compared with a tolerance because appended
// ones are the result of floating-point sums.
void expectSchedule(const SplashTimeline& timeline, const std::vector<CueEntry>& expected) {
    ASSERT_EQ(timeline.schedule().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(timeline.schedule()[i].figure, expected[i].figure) << i;
        EXPECT_NEAR(timeline.schedule()[i].start, expected[i].start, 1e-9) << i;
    }
}

TEST(SplashTimeline, ScriptsCarryThePhaseDurations) {
    const SplashScript& full = splashScriptFor(false);
    const SplashScript& brief = splashScriptFor(true);
    EXPECT_EQ(&full, &fullSplashScript());
    EXPECT_EQ(&brief, &shortSplashScript());
    EXPECT_EQ(std::vector<CueEntry>(full.cues.begin(), full.cues.end()), fullCues());
    ASSERT_EQ(brief.cues.size(), 1u);
    EXPECT_EQ(brief.cues[0], (CueEntry{C::vortex, 0.1}));
    // The phases add up to 2.7 + 3.3 = 6 s in the full script and 1.35 + 1.65 = 3 s in the short
    // one.
    EXPECT_DOUBLE_EQ(full.gatherSeconds + full.formSeconds, 2.7);
    EXPECT_DOUBLE_EQ(full.pauseSeconds + full.titleSeconds + full.holdSeconds, 3.3);
    EXPECT_DOUBLE_EQ(brief.gatherSeconds + brief.formSeconds, 1.35);
    EXPECT_NEAR(brief.pauseSeconds + brief.titleSeconds + brief.holdSeconds, 1.65, 1e-12);
}

// An entry is appended while the last start lies less than 4 s ahead. At 2.5 the horizon is 6.5,
// past the vortex at 6.35, so flow joins at 8.15. At 4.2 it is 8.2 and line follows; at 7.0 it is
// 11.0, past 9.65, and the cycle returns to robot.
TEST(SplashTimeline, ExtendKeepsFourSecondsAheadThroughTheCycle) {
    SplashTimeline timeline(fullSplashScript());
    timeline.extendTo(0);
    expectSchedule(timeline, fullCues());
    timeline.extendTo(2.5);
    auto expected = fullCues();
    expected.push_back({C::flow, 8.15});
    expectSchedule(timeline, expected);
    timeline.extendTo(4.2);
    expected.push_back({C::line, 9.65});
    expectSchedule(timeline, expected);
    timeline.extendTo(7.0);
    expected.push_back({C::robot, 11.05});
    expectSchedule(timeline, expected);
    // Extending to an earlier time changes nothing.
    timeline.extendTo(1.0);
    expectSchedule(timeline, expected);
}

TEST(SplashTimeline, CurrentAndPrevious) {
    SplashTimeline timeline(fullSplashScript());
    // A figure is current from its exact start on: 1.84 still gives robot and 1.85 gives bubble.
    // The first entry has no previous one.
    struct Case {
        double t;
        C current;
        std::optional<C> previous;
    } cases[] = {
        {0.0, C::robot, std::nullopt},  // before the first start: the first entry
        {0.15, C::robot, std::nullopt}, {1.84, C::robot, std::nullopt},
        {1.85, C::bubble, C::robot},    {4.0, C::call, C::bubble},
        {6.35, C::vortex, C::lock},     {100, C::vortex, C::lock},  // not extended: stays on the last entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeline.current(c.t).figure, c.current) << c.t;
        const auto prev = timeline.previous(c.t);
        EXPECT_EQ(prev.has_value(), c.previous.has_value()) << c.t;
        if (prev && c.previous) {
            EXPECT_EQ(prev->figure, *c.previous) << c.t;
        }
    }
}

// An index is reported when its figure's formed time lies after a and not after b. The full cues
// form at 0.9, 2.6, 4.1, 5.6 and 7.1. A caller that passes the last frame's time as a and the new
// one as b thus gets each index once, even where a frame falls exactly on a formed time.
TEST(SplashTimeline, ReachedBetweenIsHalfOpenOnTheLeft) {
    SplashTimeline timeline(fullSplashScript());
    auto reached = [&](double a, double b) {
        auto r = timeline.reachedBetween(a, b);
        return std::vector<int>(r.begin(), r.end());
    };
    EXPECT_EQ(reached(0.85, 0.95), std::vector<int>({0}));  // the robot formed at 0.9
    EXPECT_EQ(reached(0.9, 0.95), std::vector<int>());
    EXPECT_EQ(reached(0.0, 0.85), std::vector<int>());
    EXPECT_EQ(reached(0.0, 5.0), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(reached(2.5, 7.1), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(reached(7.1, 100), std::vector<int>());
}

// One finish request: the script, the moment t of the request and the expected answer. An empty
// end means the request is refused and the schedule stays as it was.
struct FinishCase {
    const char* name;
    bool shortScript;
    double t;
    std::optional<double> end;
    std::vector<CueEntry> schedule;  // afterwards
};

class SplashTimelineFinish : public ::testing::TestWithParam<FinishCase> {};

// A request is refused until the first figure has formed, at 0.9 in the full script and 0.85 in
// the short one. After that a showing vortex is kept: the end is its formed time, or t if that has
// passed. Any other figure is followed by a vortex starting at t, with later entries dropped. For
// lock at 6.0 the vortex planned for 6.35 gives way to one at 6.0, and the end is 6.75.
TEST_P(SplashTimelineFinish, RequestFinishClosesWithAFormedVortex) {
    const FinishCase& c = GetParam();
    SplashTimeline timeline(c.shortScript ? shortSplashScript() : fullSplashScript());
    // There is no extendTo() before this call, so the cases at 8.5 and 3.0, where flow is showing,
    // also require requestFinish() to extend the schedule up to t by itself.
    const auto end = timeline.requestFinish(c.t);
    ASSERT_EQ(end.has_value(), c.end.has_value());
    if (end) {
        EXPECT_NEAR(*end, *c.end, 1e-9);
        // The end is when the closing vortex stands; the gather and form phases follow it. For
        // robotShowing that makes 1.65 + 2.7 = 4.35.
        EXPECT_NEAR(timeline.formedAt(), *c.end + timeline.script().gatherSeconds + timeline.script().formSeconds,
                    1e-9);
        // Asking again answers the same end and changes nothing.
        const auto before = timeline.schedule();
        // The first answer is binding: a request 3 s later must not move the end or append a
        // second vortex.
        EXPECT_EQ(timeline.requestFinish(c.t + 3), end);
        EXPECT_EQ(timeline.schedule(), before);
    } else {
        // Until a finish is granted, formedAt() is infinite, so a comparison of the current time
        // with it stays false.
        EXPECT_TRUE(std::isinf(timeline.formedAt()));
        EXPECT_FALSE(timeline.end());
    }
    expectSchedule(timeline, c.schedule);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplashTimelineFinish,
    ::testing::Values(FinishCase{"refusedBeforeFirstFigureForms", false, 0.5, std::nullopt, fullCues()},
                      FinishCase{"refusedJustBefore", false, 0.8999, std::nullopt, fullCues()},
                      FinishCase{"robotShowing", false, 0.9, 1.65, {{C::robot, 0.15}, {C::vortex, 0.9}}},
                      FinishCase{
                          "lockShowing",
                          false,
                          6.0,
                          6.75,
                          {{C::robot, 0.15}, {C::bubble, 1.85}, {C::call, 3.35}, {C::lock, 4.85}, {C::vortex, 6.0}}},
                      FinishCase{"vortexNotYetFormed", false, 6.5, 7.1, fullCues()},
                      FinishCase{"vortexFormed", false, 7.5, 7.5, fullCues()},
                      FinishCase{"secondCycleFlow",
                                 false,
                                 8.5,
                                 9.25,
                                 {{C::robot, 0.15},
                                  {C::bubble, 1.85},
                                  {C::call, 3.35},
                                  {C::lock, 4.85},
                                  {C::vortex, 6.35},
                                  {C::flow, 8.15},
                                  {C::vortex, 8.5}}},
                      FinishCase{"shortAtOnce", true, 0.85, 0.85, {{C::vortex, 0.1}}},
                      FinishCase{"shortRefused", true, 0.5, std::nullopt, {{C::vortex, 0.1}}},
                      // The short script cycles on too: flow is showing at 3.0, so a vortex is appended.
                      FinishCase{"shortLate", true, 3.0, 3.75, {{C::vortex, 0.1}, {C::flow, 1.9}, {C::vortex, 3.0}}},
                      FinishCase{"shortVortexStillShowing", true, 1.5, 1.5, {{C::vortex, 0.1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplashTimeline, TheClosingVortexStaysCurrentAfterTheFinish) {
    SplashTimeline timeline(fullSplashScript());
    ASSERT_TRUE(timeline.requestFinish(0.9));
    for (double t : {1.0, 3.0, 6.0, 20.0}) {
        // After a finish extendTo() must add nothing. Otherwise flow would follow the vortex and
        // be current at the later times.
        timeline.extendTo(t);
        EXPECT_EQ(timeline.current(t).figure, C::vortex) << t;
        EXPECT_EQ(timeline.previous(t)->figure, C::robot) << t;
    }
    EXPECT_EQ(timeline.schedule().size(), 2u);
}

TEST(SplashTimeline, FinishDropsFiguresTheExtensionHadAdded) {
    SplashTimeline timeline(fullSplashScript());
    // The horizon of 10.4 takes in the entries at 8.15 and 9.65 and ends with the one at 11.05.
    timeline.extendTo(6.4);  // appends flow, line, robot
    ASSERT_GT(timeline.schedule().size(), 5u);
    // The vortex of 6.35 is showing but not yet formed, so it becomes the closing one, and the
    // three entries after it are removed.
    EXPECT_NEAR(*timeline.requestFinish(6.5), 7.1, 1e-9);
    expectSchedule(timeline, fullCues());
}

}  // namespace
}  // namespace orvel::shell
